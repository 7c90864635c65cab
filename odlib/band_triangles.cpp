// The triangle rows' text of a sweep band: its triangle statements, a segment at a time.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "odlib/marks.h"
#include "odlib/mesh_rows.h"
#include "odlib/numfmt.h"
#include "odlib/twin.h"

namespace {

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

// How the triangles of one band are written, and its two profile points.
struct Band {
  std::string_view head, end;  // the opening and closing lines of a triangle
  bool smooth;
  bool fan;
  SegmentFaces faces;
  BandPoint inner, outer;
  std::string axisVertex;  // the line of a fan's vertex on the axis, the same in every triangle
};

Band MakeBand(const TriangleWords& words, const TurnedBand& turned) {
  bool smooth = turned.smooth;
  VertexForm form = smooth ? kSmoothPoint : turned.fan ? kFlatFanVertex : kFlatVertex;
  Band band{smooth ? words.smoothHead : words.flatHead,
            smooth ? words.smoothEnd : words.flatEnd,
            smooth,
            turned.fan,
            *turned.faces,
            MakeBandPoint(turned.innerH, turned.innerD, form),
            MakeBandPoint(turned.outerH, turned.outerD, form),
            {}};
  if (turned.fan) {
    FillMarks(band.axisVertex, smooth ? kSmoothAxisVertex : kFlatAxisVertex, {turned.innerH});
  }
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

// The lines of a segment's corners, in the order of Corner.
static_assert(static_cast<int>(Corner::Axis) == 4, "the axis is the last corner");
using CornerLines = const std::string* [5];

void Triangle(const Band& band, std::string& text, const Corner* corners,
              const CornerLines& lines) {
  text.append(band.head);
  for (int i = 0; i < 3; ++i) text.append(*lines[static_cast<int>(corners[i])]);
  text.append(band.end);
}

// The segment between the edges `older` and `newer`, its triangles as the band's rule has them.
void WriteSegment(const Band& band, std::string& text, const EdgeLines& older,
                  const EdgeLines& newer) {
  const CornerLines lines = {&older.inner, &newer.inner, &older.outer, &newer.outer,
                             &band.axisVertex};
  if (band.fan) {
    Triangle(band, text, band.faces.fan, lines);
    return;
  }
  Triangle(band, text, band.faces.ring[0], lines);
  Triangle(band, text, band.faces.ring[1], lines);
}

// The segments of a band this long or longer are formatted in runs of as many, on the
// scene file's worker threads once the file is large: about 100 to 200 kB of text a run.
constexpr int kSegmentsAtOnce = 512;
constexpr int kSegmentsInRuns = 64;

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

void WriteBand(SceneFile& out, const TriangleWords& words, const TurnedBand& turned) {
  const int seg = turned.seg;
  if (seg <= 0) return;
  Band band = MakeBand(words, turned);
  auto trigAt = [&](int index) {
    return turned.kept ? turned.kept[index] : turned.edgeAt(index, turned.inc);
  };
  if (seg < kSegmentsInRuns && turned.kept != nullptr) {
    // So few segments are formatted here at once.
    for (int i = 0; i < seg; ++i) CheckInterrupt();  // once a segment, as the progress counts
    FormatSegments(band, turned.kept, seg, out.Buffer());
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

}  // namespace

void WriteBandTriangles(SceneFile& out, Lang lang, const TurnedBand& band) {
  WriteBand(out, MeshRowIn(lang).words, band);
}

void WriteBandRows(const MeshRow& row, const TurnedBand& band) {
  WriteBand(pf->out, row.words, band);
  if (!row.twinned || Twin() == nullptr) return;
  // The band in the POV 3.7 twin of a DKB scene: one member, its triangles in the first POV
  // language, which POV-Ray 3.7 reads within a file of its own once told the version.
  WriteInTwin([&band] {
    odSMember();
    odEmit("\tunion {\n#version 1.0;\n");
    WriteBand(pf->out, MeshRowIn(Lang::POV).words, band);
    odEmit("#version 3.7;\n\t}\n");
  });
}
