// RING: one band of a surface of revolution about the Y axis.
#include "construct/ring.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The most segments whose edges' angles are kept.
constexpr int kMostKept = 1 << 16;  // 2 MiB

}  // namespace

EdgeTrig EdgeTrigAt(int index, long double inc) {
  long double theta = (index * inc) * kRad;
  return {std::cos(theta), std::sin(theta)};
}

// Working them out takes about as long as writing the band, and every band of a sweep turns
// through the same angles, so they are kept for the next band and worked out again only for
// another step or count (a signed zero step counts as another: its sines print as -0).
const EdgeTrig* EdgeTrigs(long double inc, int seg) {
  static std::vector<EdgeTrig> kept;
  static long double keptInc = 0;
  if (seg > kMostKept) return nullptr;
  bool same = kept.size() == static_cast<size_t>(seg) + 1 && inc == keptInc &&
              std::signbit(inc) == std::signbit(keptInc);
  if (!same) {
    kept.resize(static_cast<size_t>(seg) + 1);
    for (int i = 0; i <= seg; ++i) kept[static_cast<size_t>(i)] = EdgeTrigAt(i, inc);
    keptInc = inc;
  }
  return kept.data();
}

TurnedBand BandOf(int phong, long double arc, int seg, long double h1, long double d1,
                  long double h2, long double d2) {
  if (d1 > d2) {
    std::swap(h1, h2);
    std::swap(d1, d2);
  }
  // No segment has no angle: nothing is worked out for it.
  long double inc = seg > 0 ? arc / seg : 0;
  return {.smooth = phong != 0,
          .fan = !(d1 > kAxisLimit),
          .seg = seg,
          .inc = inc,
          .innerH = h1,
          .innerD = d1,
          .outerH = h2,
          .outerD = d2,
          .kept = seg > 0 ? EdgeTrigs(inc, seg) : nullptr,
          .edgeAt = EdgeTrigAt,
          .faces = &kSegmentFaces};
}

void ring(SceneFile& out, Lang lang, int phong, long double arc, int seg, long double h1,
          long double d1, long double h2, long double d2) {
  WriteBandTriangles(out, lang, BandOf(phong, arc, seg, h1, d1, h2, d2));
}
