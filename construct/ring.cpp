// RING: one band of a surface of revolution about the Y axis, written as triangles.
#include "construct/ring.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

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
constexpr std::string_view kSmoothVertex = "        <%Lg %Lg %Lg>  <%Lg %Lg %Lg>\n";
constexpr std::string_view kFlatAxisVertex = "        <0 %Lg 0>\n";
constexpr std::string_view kSmoothAxisVertex = "        <0 %Lg 0>  <0 1 0>\n";

// A corner of a segment and the horizontal normal there.
struct Corner {
  long double x, y, z;
  long double nx, nz;
};

Corner Swept(long double h, long double d, long double cosA, long double sinA) {
  return {d * cosA, h, d * sinA, cosA, sinA};
}

// Appends `tmpl` with each "%Lg" or "%Lf" replaced by the next value in that form.
void EmitLong(std::string& out, std::string_view tmpl, std::initializer_list<long double> values) {
  const long double* next = values.begin();
  for (size_t pos = 0;;) {
    size_t mark = tmpl.find("%L", pos);
    if (mark == std::string_view::npos || next == values.end()) {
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
};

void Head(const BandStyle& band) {
  band.out.Buffer().append(band.smooth ? band.words.smoothHead : band.words.flatHead);
}

void End(const BandStyle& band) {
  band.out.Buffer().append(band.smooth ? band.words.smoothEnd : band.words.flatEnd);
  band.out.Written();
}

void CornerLine(const BandStyle& band, std::string_view flat, const Corner& c) {
  if (band.smooth) {
    EmitLong(band.out.Buffer(), kSmoothVertex, {c.x, c.y, c.z, c.nx, 0.0L, c.nz});
  } else {
    EmitLong(band.out.Buffer(), flat, {c.x, c.y, c.z});
  }
}

void Triangle(const BandStyle& band, const Corner& p, const Corner& q, const Corner& r) {
  Head(band);
  for (const Corner* c : {&p, &q, &r}) CornerLine(band, kFlatVertex, *c);
  End(band);
}

// The fan triangle of an axis band: its first vertex is the point on the axis at height h.
void AxisTriangle(const BandStyle& band, long double h, const Corner& q, const Corner& r) {
  Head(band);
  EmitLong(band.out.Buffer(), band.smooth ? kSmoothAxisVertex : kFlatAxisVertex, {h});
  CornerLine(band, kFlatCorner, q);
  CornerLine(band, kFlatCorner, r);
  End(band);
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
  BandStyle band{out, lang == Lang::POV ? kPovWords : kDkbWords, phong != 0};
  for (int curseg = 0; curseg < seg; ++curseg) {
    CheckInterrupt();
    // Each angle comes from the index, so no rounding builds up along the turn.
    long double thetaOld = (curseg * inc) * kRad;
    long double thetaNew = ((curseg + 1) * inc) * kRad;
    long double cosNew = std::cos(thetaNew), sinNew = std::sin(thetaNew);
    long double cosOld = std::cos(thetaOld), sinOld = std::sin(thetaOld);
    Corner a = Swept(h1, d1, cosNew, sinNew);
    Corner b = Swept(h2, d2, cosNew, sinNew);
    Corner c = Swept(h1, d1, cosOld, sinOld);
    Corner d = Swept(h2, d2, cosOld, sinOld);
    if (d1 > kAxisLimit) {
      Triangle(band, a, c, b);
      Triangle(band, c, b, d);
    } else {
      AxisTriangle(band, h1, d, b);
    }
  }
}
