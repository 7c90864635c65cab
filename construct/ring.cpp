// RING: one band of a surface of revolution about the Y axis, written as triangles.
#include "construct/ring.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "odlib/marks.h"
#include "odlib/numfmt.h"

namespace {

// The opening and closing keywords of a triangle, a row per language. The vertex lines are the
// same in all; POV takes its vectors without commas, and POV-Ray 3.7 the first language's
// triangles (its sweeps are mesh2 blocks, though).
struct TriangleWords {
  std::string_view flatHead, flatEnd, smoothHead, smoothEnd;
};
constexpr TriangleWords kPovWords{"      triangle {\n", "      }\n\n", "      smooth_triangle {\n",
                                  "      }\n\n"};
constexpr LangRows<TriangleWords> kTriangleWords = {{
    {"      Triangle\n", "      End_Triangle\n\n", "      Smooth_Triangle\n",
     "      End_Smooth_Triangle\n\n"},
    kPovWords,
    kPovWords,
}};

// A corner's vertex line, "        <%Lg %Lg %Lg>\n" or the like, on either side of its
// height: the height is the same at every corner of a profile point, so the band prints
// it once into the template of the point's corners.
struct VertexForm {
  std::string_view beforeHeight, afterHeight;
};
// The flat vertex of an ordinary band prints its z in fixed point, unlike its x and y.
constexpr VertexForm kFlatVertex{"        <%Lg ", " %Lf>\n"};
constexpr VertexForm kFlatFanVertex{"        <%Lg ", " %Lg>\n"};
// The smooth vertex line "        <%Lg %Lg %Lg>  <%Lg %Lg %Lg>\n" in its two parts, the
// point and the normal: the normal part is the same at both corners of a segment edge.
constexpr VertexForm kSmoothPoint{"        <%Lg ", " %Lg>  "};
constexpr std::string_view kSmoothNormal = "<%Lg %Lg %Lg>\n";
constexpr std::string_view kFlatAxisVertex = "        <0 %Lg 0>\n";
constexpr std::string_view kSmoothAxisVertex = "        <0 %Lg 0>  <0 1 0>\n";

// A profile point of the band, with the template of its corners' vertex lines.
struct BandPoint {
  long double h, d;
  std::string form;
};

BandPoint MakeBandPoint(long double h, long double d, VertexForm form) {
  BandPoint point{h, d, std::string(form.beforeHeight)};
  AppendGeneral(point.form, h);
  point.form.append(form.afterHeight);
  return point;
}

// How the triangles of one band are written, and its two profile points: the inner one is
// the nearer the axis.
struct Band {
  std::string_view head, end;  // the opening and closing lines of a triangle
  bool smooth;
  bool fan;  // the inner point lies on the axis: one triangle per segment, from the axis
  long double inc;
  BandPoint inner, outer;
  std::string axisVertex;  // the line of a fan's vertex on the axis, the same in every triangle
};

Band MakeBand(Lang lang, int phong, long double arc, int seg, long double h1, long double d1,
              long double h2, long double d2) {
  const TriangleWords& words = InLang(kTriangleWords, lang);
  bool smooth = phong != 0;
  bool fan = !(d1 > kAxisLimit);
  VertexForm form = smooth ? kSmoothPoint : fan ? kFlatFanVertex : kFlatVertex;
  Band band{smooth ? words.smoothHead : words.flatHead,
            smooth ? words.smoothEnd : words.flatEnd,
            smooth,
            fan,
            arc / seg,
            MakeBandPoint(h1, d1, form),
            MakeBandPoint(h2, d2, form),
            {}};
  if (fan) FillMarks(band.axisVertex, smooth ? kSmoothAxisVertex : kFlatAxisVertex, {h1});
  return band;
}

// The vertex lines of the band's two corners at one segment edge; a fan has no inner one.
struct EdgeLines {
  std::string inner, outer;
  std::string normal;  // the normal part of both smooth lines
};

// The vertex line of `point` swept to the edge `at`: it lies at (d cos, h, d sin).
void CornerLine(const Band& band, const BandPoint& point, EdgeTrig at, const std::string& normal,
                std::string& line) {
  line.clear();
  FillMarks(line, point.form, {point.d * at.cosA, point.d * at.sinA});
  if (band.smooth) line.append(normal);
}

// The lines of the segment edge whose cosine and sine are `at`; the normal, (cos, 0, sin),
// is the same at both corners.
void EdgeLinesAt(const Band& band, EdgeTrig at, EdgeLines& lines) {
  lines.normal.clear();
  if (band.smooth) FillMarks(lines.normal, kSmoothNormal, {at.cosA, 0.0L, at.sinA});
  CornerLine(band, band.outer, at, lines.normal, lines.outer);
  if (!band.fan) CornerLine(band, band.inner, at, lines.normal, lines.inner);
}

void Triangle(const Band& band, std::string& text, const std::string& p, const std::string& q,
              const std::string& r) {
  text.append(band.head).append(p).append(q).append(r).append(band.end);
}

// The segment between the edges `older` and `newer`: its corners a and b (the inner and
// outer point) at the newer edge, c and d at the older one.
void WriteSegment(const Band& band, std::string& text, const EdgeLines& older,
                  const EdgeLines& newer) {
  if (band.fan) {
    Triangle(band, text, band.axisVertex, older.outer, newer.outer);  // A d b
    return;
  }
  Triangle(band, text, newer.inner, older.inner, newer.outer);  // a c b
  Triangle(band, text, older.inner, newer.outer, older.outer);  // c b d
}

// The segments of a band this long or longer are formatted in runs of as many, on the
// scene file's worker threads once the file is large: about 100 to 200 kB of text a run.
constexpr int kSegmentsAtOnce = 512;
constexpr int kSegmentsInRuns = 64;
// The most segments whose edges' angles are kept.
constexpr int kMostKept = 1 << 16;  // 2 MiB
static_assert(kSegmentsInRuns <= kMostKept);

// The segments `first` to `first` + `count` - 1 of the band appended to `text`; `trigs`
// holds the cosines and sines of their edges, `first` to `first` + `count`. The corners at
// the older edge of a segment are those at the newer edge of the one before: each edge's
// lines are written once and kept for the next segment.
void FormatSegments(const Band& band, const EdgeTrig* trigs, int count, std::string& text) {
  EdgeLines edges[2];
  EdgeLines* older = &edges[0];
  EdgeLines* newer = &edges[1];
  EdgeLinesAt(band, trigs[0], *older);
  for (int i = 0; i < count; ++i) {
    EdgeLinesAt(band, trigs[i + 1], *newer);
    WriteSegment(band, text, *older, *newer);
    std::swap(older, newer);
  }
}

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

void ring(SceneFile& out, Lang lang, int phong, long double arc, int seg, long double h1,
          long double d1, long double h2, long double d2) {
  if (seg <= 0) return;
  if (d1 > d2) {
    std::swap(h1, h2);
    std::swap(d1, d2);
  }
  Band band = MakeBand(lang, phong, arc, seg, h1, d1, h2, d2);
  const EdgeTrig* kept = EdgeTrigs(band.inc, seg);
  auto trigAt = [&](int index) { return kept ? kept[index] : EdgeTrigAt(index, band.inc); };
  if (seg < kSegmentsInRuns) {
    // So few segments are always among the angles kept, and formatted here at once.
    for (int i = 0; i < seg; ++i) CheckInterrupt();  // once a segment, as the progress counts
    FormatSegments(band, kept, seg, out.Buffer());
    out.Written();
    return;
  }
  // Each run takes its own copy of its edges' angles, and of the band: the ones kept may be
  // worked out anew for the next sweep before a worker has formatted this one.
  for (int first = 0; first < seg; first += kSegmentsAtOnce) {
    int count = std::min(kSegmentsAtOnce, seg - first);
    for (int i = 0; i < count; ++i) CheckInterrupt();
    std::vector<EdgeTrig> trigs;
    trigs.reserve(static_cast<size_t>(count) + 1);
    for (int i = first; i <= first + count; ++i) trigs.push_back(trigAt(i));
    out.PutFormatted([band, trigs = std::move(trigs), count](std::string& text) {
      FormatSegments(band, trigs.data(), count, text);
    });
  }
}
