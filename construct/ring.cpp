// RING: one band of a surface of revolution about the Y axis, written as triangles.
#include "construct/ring.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "odlib/numfmt.h"

namespace {

// The sweep has always turned degrees into radians with 3.14159, not pi: a full turn stops
// 5.3 millionths of a radian short, and surfaces written before must come out the same.
constexpr long double kRad = (long double)3.14159 / 180;
constexpr long double kAxisLimit = (long double)1e-16;

// The opening and closing keywords of a triangle. The vertex lines are the same in both
// languages; POV takes its vectors without commas.
struct TriangleWords {
  std::string_view flatHead, flatEnd, smoothHead, smoothEnd;
};
constexpr TriangleWords kDkbWords{"      Triangle\n", "      End_Triangle\n\n",
                                  "      Smooth_Triangle\n", "      End_Smooth_Triangle\n\n"};
constexpr TriangleWords kPovWords{"      triangle {\n", "      }\n\n", "      smooth_triangle {\n",
                                  "      }\n\n"};

// The flat vertex of an ordinary band prints its z in fixed point, unlike its x and y.
constexpr std::string_view kFlatVertex = "        <%Lg %Lg %Lf>\n";
constexpr std::string_view kFlatCorner = "        <%Lg %Lg %Lg>\n";
// The smooth vertex line "        <%Lg %Lg %Lg>  <%Lg %Lg %Lg>\n" in its two parts, the
// point and the normal: the normal part is the same at every corner of a segment edge.
constexpr std::string_view kSmoothPoint = "        <%Lg %Lg %Lg>  ";
constexpr std::string_view kSmoothNormal = "<%Lg %Lg %Lg>\n";
constexpr std::string_view kFlatAxisVertex = "        <0 %Lg 0>\n";
constexpr std::string_view kSmoothAxisVertex = "        <0 %Lg 0>  <0 1 0>\n";

// The vertex line of a corner of a segment. Every corner stands in up to three triangles
// (two of its segment, one or two of the next), so its line is written once and copied.
struct Corner {
  std::string line;
};

// The line of `tmpl` with each "%Lg" or "%Lf" replaced by the next value in that form,
// written at `line`, which has room for the template and every value; nullptr when a
// value needs printf.
char* FormatLongLine(char* line, std::string_view tmpl, std::initializer_list<long double> values) {
  char* at = line;
  const long double* next = values.begin();
  const char* end = tmpl.data() + tmpl.size();
  for (const char* p = tmpl.data(); p < end;) {
    if (*p == '%' && next != values.end() && end - p >= 3 && p[1] == 'L' &&
        (p[2] == 'g' || p[2] == 'f')) {
      at = p[2] == 'g' ? FastGeneral(at, *next++) : FastFixed6(at, *next++);
      if (at == nullptr) return nullptr;
      p += 3;
    } else {
      *at++ = *p++;
    }
  }
  return at;
}

// Appends `tmpl` with each "%Lg" or "%Lf" replaced by the next value in that form: built on
// the stack and appended in one piece, or through the appending forms for a long template
// or a value that only printf prints.
void EmitLong(std::string& out, std::string_view tmpl, std::initializer_list<long double> values) {
  char line[512];
  char* end = nullptr;
  if (tmpl.size() + values.size() * kNumberRoom <= sizeof line) {
    end = FormatLongLine(line, tmpl, values);
  }
  if (end != nullptr) {
    out.append(line, static_cast<size_t>(end - line));
    return;
  }
  const long double* next = values.begin();
  for (size_t pos = 0;;) {
    size_t mark = next == values.end() ? std::string_view::npos : tmpl.find("%L", pos);
    if (mark == std::string_view::npos) {
      out.append(tmpl.substr(pos));
      return;
    }
    out.append(tmpl.substr(pos, mark - pos));
    if (tmpl[mark + 2] == 'g') {
      AppendGeneral(out, *next++);
    } else {
      AppendFixed6(out, *next++);
    }
    pos = mark + 3;
  }
}

// How the triangles of one band are written.
struct BandStyle {
  SceneFile& out;
  const TriangleWords& words;
  bool smooth;
  std::string_view flat;  // the flat vertex template: the ordinary one or the fan's
};

// The angle of the segment edge `index`, in radians, always from the index itself, so no
// rounding builds up along the turn.
long double EdgeAngle(int index, long double inc) {
  return (index * inc) * kRad;
}

// The cosine and sine at a segment edge, and the normal part of the smooth vertex lines
// of its corners.
struct EdgeTrig {
  long double cosA, sinA;
  std::string normal;
};

EdgeTrig EdgeAt(int index, long double inc) {
  long double theta = EdgeAngle(index, inc);
  EdgeTrig edge{std::cos(theta), std::sin(theta), {}};
  EmitLong(edge.normal, kSmoothNormal, {edge.cosA, 0.0L, edge.sinA});
  return edge;
}

// The corner of the profile point (h, d) at the segment edge, with its vertex line.
void SweptCorner(const BandStyle& band, long double h, long double d, const EdgeTrig& edge,
                 Corner* c) {
  // At the edge, the point lies at (d cos, h, d sin); its normal is (cos, 0, sin).
  c->line.clear();
  if (band.smooth) {
    EmitLong(c->line, kSmoothPoint, {d * edge.cosA, h, d * edge.sinA});
    c->line.append(edge.normal);
  } else {
    EmitLong(c->line, band.flat, {d * edge.cosA, h, d * edge.sinA});
  }
}

void Head(const BandStyle& band) {
  band.out.Buffer().append(band.smooth ? band.words.smoothHead : band.words.flatHead);
}

void End(const BandStyle& band) {
  band.out.Buffer().append(band.smooth ? band.words.smoothEnd : band.words.flatEnd);
  band.out.Written();
}

void Triangle(const BandStyle& band, const Corner& p, const Corner& q, const Corner& r) {
  Head(band);
  for (const Corner* c : {&p, &q, &r}) band.out.Buffer().append(c->line);
  End(band);
}

// The fan triangle of an axis band: its first vertex is the point on the axis at height h.
void AxisTriangle(const BandStyle& band, long double h, const Corner& q, const Corner& r) {
  Head(band);
  EmitLong(band.out.Buffer(), band.smooth ? kSmoothAxisVertex : kFlatAxisVertex, {h});
  band.out.Buffer().append(q.line);
  band.out.Buffer().append(r.line);
  End(band);
}

// The cosine, sine and normal text at every segment edge, 0 to `seg`. Every band of a sweep turns
// through the same angles, so the table is kept for the next band and worked out again
// only for another rotation or segment count (a signed zero rotation counts as another).
// A very large segment count gets no table; the caller works out each edge itself.
const std::vector<EdgeTrig>* EdgeTable(long double arc, int seg) {
  constexpr int kMostTabled = 1 << 14;
  static std::vector<EdgeTrig> table;
  static long double tableArc = 0;
  if (seg > kMostTabled) return nullptr;
  bool same = static_cast<int>(table.size()) == seg + 1 && arc == tableArc &&
              std::signbit(arc) == std::signbit(tableArc);
  if (!same) {
    long double inc = arc / seg;
    table.resize(static_cast<size_t>(seg) + 1);
    for (int i = 0; i <= seg; ++i) table[static_cast<size_t>(i)] = EdgeAt(i, inc);
    tableArc = arc;
  }
  return &table;
}

// The edge from the table, or worked out where there is none.
const EdgeTrig& Edge(const std::vector<EdgeTrig>* table, int index, long double inc,
                     EdgeTrig* scratch) {
  if (table != nullptr) return (*table)[static_cast<size_t>(index)];
  *scratch = EdgeAt(index, inc);
  return *scratch;
}

// The vertex lines of one profile point at every segment edge, 0 to `seg`. The later
// point of a band is a point of the next band too, so its row is kept for that band.
struct CornerRow {
  long double h = 0, d = 0;
  long double arc = 0;
  int seg = 0;
  bool smooth = false;
  std::string_view flat;
  std::vector<Corner> corners;
};

bool SameValue(long double a, long double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

bool RowHolds(const CornerRow& row, const BandStyle& band, long double arc, int seg, long double h,
              long double d) {
  return !row.corners.empty() && SameValue(row.h, h) && SameValue(row.d, d) &&
         SameValue(row.arc, arc) && row.seg == seg && row.smooth == band.smooth &&
         row.flat == band.flat;
}

CornerRow* FindRow(CornerRow rows[2], const BandStyle& band, long double arc, int seg,
                   long double h, long double d) {
  for (int i = 0; i < 2; ++i) {
    if (RowHolds(rows[i], band, arc, seg, h, d)) return &rows[i];
  }
  return nullptr;
}

// Writes the row of the point (h, d) into the kept row that is not `busy`.
CornerRow* FillRow(CornerRow rows[2], const CornerRow* busy, const BandStyle& band,
                   const std::vector<EdgeTrig>& table, long double arc, int seg, long double h,
                   long double d) {
  CornerRow& row = (&rows[0] == busy) ? rows[1] : rows[0];
  row.corners.resize(static_cast<size_t>(seg) + 1);
  for (size_t i = 0; i <= static_cast<size_t>(seg); ++i) {
    SweptCorner(band, h, d, table[i], &row.corners[i]);
  }
  row.h = h;
  row.d = d;
  row.arc = arc;
  row.seg = seg;
  row.smooth = band.smooth;
  row.flat = band.flat;
  return &row;
}

// The band from the rows of its two points; a fan band needs only the row of its outer
// point.
void WriteBandFromRows(const BandStyle& band, const std::vector<EdgeTrig>& table, long double arc,
                       int seg, long double h1, long double d1, long double h2, long double d2,
                       bool fan) {
  static CornerRow rows[2];
  CornerRow* outer = FindRow(rows, band, arc, seg, h2, d2);
  CornerRow* inner = fan ? nullptr : FindRow(rows, band, arc, seg, h1, d1);
  if (outer == nullptr) outer = FillRow(rows, inner, band, table, arc, seg, h2, d2);
  if (!fan && inner == nullptr) inner = FillRow(rows, outer, band, table, arc, seg, h1, d1);
  for (size_t curseg = 0; curseg < static_cast<size_t>(seg); ++curseg) {
    CheckInterrupt();
    const Corner& b = outer->corners[curseg + 1];
    const Corner& d = outer->corners[curseg];
    if (!fan) {
      const Corner& a = inner->corners[curseg + 1];
      const Corner& c = inner->corners[curseg];
      Triangle(band, a, c, b);
      Triangle(band, c, b, d);
    } else {
      AxisTriangle(band, h1, d, b);
    }
  }
}

}  // namespace

void ring(SceneFile& out, Lang lang, int phong, long double arc, int seg, long double h1,
          long double d1, long double h2, long double d2) {
  if (seg <= 0) return;
  if (d1 > d2) {
    std::swap(h1, h2);
    std::swap(d1, d2);
  }
  long double inc = arc / seg;
  bool fan = !(d1 > kAxisLimit);
  BandStyle band{out, lang == Lang::POV ? kPovWords : kDkbWords, phong != 0,
                 fan ? kFlatCorner : kFlatVertex};
  const std::vector<EdgeTrig>* table = EdgeTable(arc, seg);
  if (table != nullptr) {
    WriteBandFromRows(band, *table, arc, seg, h1, d1, h2, d2, fan);
    return;
  }
  // The corners c and d at the old angle of a segment are the corners a and b at the new
  // angle of the one before: the same edge index gives the same angle, sine and cosine.
  Corner a, b, c, d;
  EdgeTrig scratch;
  const EdgeTrig* edge = &Edge(table, 0, inc, &scratch);
  SweptCorner(band, h1, d1, *edge, &c);
  SweptCorner(band, h2, d2, *edge, &d);
  for (int curseg = 0; curseg < seg; ++curseg) {
    CheckInterrupt();
    edge = &Edge(table, curseg + 1, inc, &scratch);
    SweptCorner(band, h2, d2, *edge, &b);
    if (!fan) {
      SweptCorner(band, h1, d1, *edge, &a);
      Triangle(band, a, c, b);
      Triangle(band, c, b, d);
    } else {
      AxisTriangle(band, h1, d, b);
    }
    std::swap(a, c);
    std::swap(b, d);
  }
}
