// The benchmark's reference writer: the mesh constructions done the straightforward way,
// one formatted print per line, to check the program's bytes and to time them against.
//
// Written as plainly as the constructions are described: a 100-character line buffer
// read with fgets, tokens from strtok, numbers from strtod and strtold, the sine and cosine
// of every segment computed where they are used, and fprintf for every line.
#include "bench/reference.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a file of points, one per line, into triangles written as scene text, and returns how many
// it wrote. ReferenceScene puts the opening and closing statements around ReferenceMesh, which
// picks one construction by answers.kind. The constructions pull lines through NextDataLine, split
// them into numbers and print triangles as they go, keeping just the neighbouring points they
// need. Comment lines are echoed during the same reading, so they land between the triangles in
// input order. The dkb flag chooses between two spellings of the output.
const char* const kDelimiters = " ,\t\n";

// Reads lines up to the next data line, copying comment lines to `out` (or skipping them);
// false at the end of the file.
bool NextDataLine(std::FILE* in, std::FILE* out, char* buffer, bool copyComments) {
  // The 100 here must match the callers' buffers. fgets stores at most 99 characters, so a longer
  // line arrives in pieces, each taken as a line of its own.
  while (std::fgets(buffer, 100, in) != nullptr) {
    // Only a line that starts with the mark in its first column counts as a comment. A blank line
    // is data and later splits into zeros.
    if (strncasecmp(buffer, "/*", 2) != 0) return true;
    if (copyComments) std::fputs(buffer, out);
  }
  return false;
}

// Fills all `count` entries: missing numbers become 0 and extra ones are ignored, so "1.5, 2" with
// count 3 gives 1.5, 2, 0. Runs of delimiters count as one, so ",," does not make an empty field.
// strtok overwrites the buffer, so a line can be split only once.
void SplitDoubles(char* buffer, double* into, int count) {
  char* work = std::strtok(buffer, kDelimiters);
  for (int i = 0; i < count; ++i) {
    into[i] = work != nullptr ? std::strtod(work, nullptr) : 0;
    if (work != nullptr) work = std::strtok(nullptr, kDelimiters);
  }
}

// Same rules as SplitDoubles, but strtold keeps the extra precision that the sweep carries through
// to its printed digits.
void SplitLongDoubles(char* buffer, long double* into, int count) {
  char* work = std::strtok(buffer, kDelimiters);
  for (int i = 0; i < count; ++i) {
    into[i] = work != nullptr ? std::strtold(work, nullptr) : 0;
    if (work != nullptr) work = std::strtok(nullptr, kDelimiters);
  }
}

// ---- the sweep surface ----

struct TriangleWords {
  const char *flatHead, *flatEnd, *smoothHead, *smoothEnd;
};
const TriangleWords kDkbWords = {"      Triangle\n", "      End_Triangle\n\n",
                                 "      Smooth_Triangle\n", "      End_Smooth_Triangle\n\n"};
const TriangleWords kPovWords = {"      triangle {\n", "      }\n\n", "      smooth_triangle {\n",
                                 "      }\n\n"};

// A point on the swept surface with its normal. The normal is horizontal, so its y part is not
// stored and is printed as 0.
struct Vertex {
  long double x, y, z, nx, nz;
};

void SweepTriangle(std::FILE* out, const TriangleWords& words, int phong, const Vertex& p,
                   const Vertex& q, const Vertex& r) {
  const Vertex* v[3] = {&p, &q, &r};
  std::fputs(phong ? words.smoothHead : words.flatHead, out);
  for (const Vertex* c : v) {
    if (phong) {
      std::fprintf(out, "        <%Lg %Lg %Lg>  <%Lg %Lg %Lg>\n", c->x, c->y, c->z, c->nx, 0.0L,
                   c->nz);
    } else {
      // Here z is printed with %Lf and x and y with %Lg, so 0.5 comes out as 0.500000 in z but 0.5
      // in the others. The output bytes depend on this.
      std::fprintf(out, "        <%Lg %Lg %Lf>\n", c->x, c->y, c->z);
    }
  }
  std::fputs(phong ? words.smoothEnd : words.flatEnd, out);
}

// Writes a triangle whose first corner lies on the y axis at height h. That corner has no radial
// direction to use as a normal, so the smooth form gives it the fixed normal 0 1 0.
void SweepAxisTriangle(std::FILE* out, const TriangleWords& words, int phong, long double h,
                       const Vertex& q, const Vertex& r) {
  const Vertex* v[2] = {&q, &r};
  std::fputs(phong ? words.smoothHead : words.flatHead, out);
  if (phong) {
    std::fprintf(out, "        <0 %Lg 0>  <0 1 0>\n", h);
  } else {
    std::fprintf(out, "        <0 %Lg 0>\n", h);
  }
  for (const Vertex* c : v) {
    if (phong) {
      std::fprintf(out, "        <%Lg %Lg %Lg>  <%Lg %Lg %Lg>\n", c->x, c->y, c->z, c->nx, 0.0L,
                   c->nz);
    } else {
      std::fprintf(out, "        <%Lg %Lg %Lg>\n", c->x, c->y, c->z);
    }
  }
  std::fputs(phong ? words.smoothEnd : words.flatEnd, out);
}

// Builds the band between two circles about the y axis, with heights h1 and h2 and radii d1 and
// d2, over `arc` degrees in `seg` steps. A seg of zero or less writes nothing.
long Ring(std::FILE* out, const TriangleWords& words, int phong, long double arc, short seg,
          long double h1, long double d1, long double h2, long double d2) {
  // The short value of pi shows in the printed digits, so a more exact one would change the
  // output.
  const long double rad = static_cast<long double>(3.14159) / 180;
  const long double axisLimit = static_cast<long double>(1e-16);
  long triangles = 0;
  // Puts the smaller radius in d1, so the axis test below has to look at one end only. The
  // parameters are copies, so the caller's points keep their order.
  if (d1 > d2) {
    long double h = h1, d = d1;
    h1 = h2;
    d1 = d2;
    h2 = h;
    d2 = d;
  }
  long double inc = arc / seg;
  for (short curseg = 0; curseg < seg; ++curseg) {
    // Each angle is computed from the segment number, not by adding up steps, so rounding does not
    // build up. With arc 360 and seg 4, inc is 90 and segment 1 runs from 90 to 180 degrees.
    long double thetaOld = (curseg * inc) * rad;
    long double thetaNew = ((curseg + 1) * inc) * rad;
    long double cosNew = cosl(thetaNew), sinNew = sinl(thetaNew);
    long double cosOld = cosl(thetaOld), sinOld = sinl(thetaOld);
    Vertex a = {d1 * cosNew, h1, d1 * sinNew, cosNew, sinNew};
    Vertex b = {d2 * cosNew, h2, d2 * sinNew, cosNew, sinNew};
    Vertex c = {d1 * cosOld, h1, d1 * sinOld, cosOld, sinOld};
    Vertex d = {d2 * cosOld, h2, d2 * sinOld, cosOld, sinOld};
    // A band piece has four corners and is cut along the line from c to b into two triangles. When
    // the smaller circle shrinks to a point on the axis, a and c coincide, so one triangle is
    // enough.
    if (d1 > axisLimit) {
      SweepTriangle(out, words, phong, a, c, b);
      SweepTriangle(out, words, phong, c, b, d);
      triangles += 2;
    } else {
      SweepAxisTriangle(out, words, phong, h1, d, b);
      triangles += 1;
    }
  }
  return triangles;
}

// Each data line is a height and a radius, and each neighbouring pair makes one Ring. Three points
// with seg 8 and no radius on the axis give 2 rings of 16 triangles, 32 in all. Fewer than two
// points give 0.
long Sweep(const MeshAnswers& answers, std::FILE* in, std::FILE* out) {
  char buffer[100];
  long double point[2];
  long triangles = 0;
  const TriangleWords& words = answers.dkb ? kDkbWords : kPovWords;
  if (!NextDataLine(in, out, buffer, true)) return 0;
  SplitLongDoubles(buffer, point, 2);
  long double h1 = point[0], d1 = point[1];
  if (!NextDataLine(in, out, buffer, true)) return 0;
  SplitLongDoubles(buffer, point, 2);
  long double h2 = point[0], d2 = point[1];
  short seg = static_cast<short>(answers.seg);
  triangles += Ring(out, words, answers.smooth, answers.arc, seg, h1, d1, h2, d2);
  while (NextDataLine(in, out, buffer, true)) {
    h1 = h2;
    d1 = d2;
    SplitLongDoubles(buffer, point, 2);
    h2 = point[0];
    d2 = point[1];
    triangles += Ring(out, words, answers.smooth, answers.arc, seg, h1, d1, h2, d2);
  }
  return triangles;
}

// ---- the flat triangle, the polygon fans and the extrusion ----

struct Triangle {
  double x1, y1, z1, x2, y2, z2, x3, y3, z3;
};

void FlatTriangle(std::FILE* out, bool dkb, const Triangle& t) {
  if (dkb) {
    std::fprintf(out, "\ttriangle \n");
    std::fprintf(out, "\t  < %lf %lf %lf > \n", t.x1, t.y1, t.z1);
    std::fprintf(out, "\t  < %lf %lf %lf > \n", t.x2, t.y2, t.z2);
    std::fprintf(out, "\t  < %lf %lf %lf > \n", t.x3, t.y3, t.z3);
    std::fprintf(out, "\tend_triangle \n\n");
  } else {
    std::fprintf(out, "\ttriangle \n");
    std::fprintf(out, "\t  { < %lf %lf %lf > \n", t.x1, t.y1, t.z1);
    std::fprintf(out, "\t    < %lf %lf %lf > \n", t.x2, t.y2, t.z2);
    std::fprintf(out, "\t    < %lf %lf %lf > \n", t.x3, t.y3, t.z3);
    std::fprintf(out, "\t  }      \n\n");
  }
}

// In the flat case *z is left untouched, so callers must set it beforehand. In the 3D case a
// missing third number reads as 0.
void ReadNode(char* buffer, bool is3D, double* x, double* y, double* z) {
  double node[3];
  SplitDoubles(buffer, node, is3D ? 3 : 2);
  *x = node[0];
  *y = node[1];
  if (is3D) *z = node[2];
}

// The fan around vertex 1 of `t`, from the next data line on.
long Fan(const MeshAnswers& answers, std::FILE* in, std::FILE* out, char* buffer, Triangle& t) {
  long triangles = 0;
  if (!NextDataLine(in, out, buffer, true)) return 0;
  ReadNode(buffer, answers.is3D, &t.x3, &t.y3, &t.z3);
  // The first node is kept because the loop overwrites vertex 3, and the closing triangle needs it
  // again.
  double xNode1 = t.x3, yNode1 = t.y3, zNode1 = t.z3;
  while (NextDataLine(in, out, buffer, true)) {
    t.x2 = t.x3;
    t.y2 = t.y3;
    // Without is3D, z2 already holds the plane height set by the caller.
    if (answers.is3D) t.z2 = t.z3;
    ReadNode(buffer, answers.is3D, &t.x3, &t.y3, &t.z3);
    FlatTriangle(out, answers.dkb, t);
    ++triangles;
  }
  // Vertex 3 still holds the last node, so this joins it back to the first. Around a centre, four
  // nodes give 3 triangles from the loop and a fourth here.
  if (answers.close) {
    t.x2 = xNode1;
    t.y2 = yNode1;
    t.z2 = zNode1;
    FlatTriangle(out, answers.dkb, t);
    ++triangles;
  }
  return triangles;
}

long PolyFirstNode(const MeshAnswers& answers, std::FILE* in, std::FILE* out) {
  char buffer[100];
  Triangle t = {};
  // ReadNode will not set z for flat input, so all three corners get the plane height now.
  if (!answers.is3D) t.z1 = t.z2 = t.z3 = answers.zPlane;
  if (!NextDataLine(in, out, buffer, true)) return 0;
  ReadNode(buffer, answers.is3D, &t.x1, &t.y1, &t.z1);
  return Fan(answers, in, out, buffer, t);
}

// Reads the input twice: once to average the nodes into vertex 1, then again through Fan. Nodes
// (0,0), (2,0), (2,2) and (0,2) give the centre (1,1). The input must therefore be seekable.
long PolyCentre(const MeshAnswers& answers, std::FILE* in, std::FILE* out) {
  char buffer[100];
  Triangle t = {};
  if (!answers.is3D) t.z1 = t.z2 = t.z3 = answers.zPlane;
  double xTotal = 0, yTotal = 0, zTotal = 0;
  long numNodes = 0;
  // Comments are skipped in this pass because Fan copies them in the second; copying here would
  // print them twice.
  while (NextDataLine(in, out, buffer, false)) {
    ++numNodes;
    ReadNode(buffer, answers.is3D, &t.x1, &t.y1, &t.z1);
    xTotal += t.x1;
    yTotal += t.y1;
    if (answers.is3D) zTotal += t.z1;
  }
  // With no data lines this is 0/0, but the result is never printed, since Fan finds no line
  // either and returns 0.
  t.x1 = xTotal / static_cast<double>(numNodes);
  t.y1 = yTotal / static_cast<double>(numNodes);
  if (answers.is3D) t.z1 = zTotal / static_cast<double>(numNodes);
  std::rewind(in);
  return Fan(answers, in, out, buffer, t);
}

// The wall from the node whose top is in vertex 2 to the node whose top is (x, y, z).
void Wall(const MeshAnswers& answers, std::FILE* out, Triangle& t, double x, double y, double z) {
  t.x1 = t.x2;
  t.y1 = t.y2;
  t.z1 = t.z2;
  t.x2 = x;
  t.y2 = y;
  t.z2 = z;
  // The first triangle is old top, new top, old bottom. The bottom is zRel added to the node's own
  // z in 3D, so z 5 with zRel -2 gives 3; otherwise it is the fixed zBottom.
  t.x3 = t.x1;
  t.y3 = t.y1;
  t.z3 = answers.is3D ? t.z1 + answers.zRel : answers.zBottom;
  FlatTriangle(out, answers.dkb, t);
  // The second triangle replaces only vertex 1, with the new bottom. Vertex 2 stays at the new
  // top, which is where the next call starts.
  t.x1 = t.x2;
  t.y1 = t.y2;
  t.z1 = answers.is3D ? t.z2 + answers.zRel : answers.zBottom;
  FlatTriangle(out, answers.dkb, t);
}

// Writes side walls only, two triangles per edge: four nodes give 6, or 8 when closed.
long Extrude(const MeshAnswers& answers, std::FILE* in, std::FILE* out) {
  char buffer[100];
  Triangle t = {};
  long triangles = 0;
  if (!NextDataLine(in, out, buffer, true)) return 0;
  // Must come before ReadNode, which keeps this height for flat input and replaces it for 3D.
  t.z2 = answers.zTop;
  ReadNode(buffer, answers.is3D, &t.x2, &t.y2, &t.z2);
  double xNode1 = t.x2, yNode1 = t.y2, zNode1 = t.z2;
  while (NextDataLine(in, out, buffer, true)) {
    double x, y, z = answers.zTop;
    ReadNode(buffer, answers.is3D, &x, &y, &z);
    Wall(answers, out, t, x, y, z);
    triangles += 2;
  }
  if (answers.close) {
    Wall(answers, out, t, xNode1, yNode1, zNode1);
    triangles += 2;
  }
  return triangles;
}

}  // namespace

long ReferenceMesh(const MeshAnswers& answers, std::FILE* in, std::FILE* out) {
  switch (answers.kind) {
    case Construction::Sweep:
      return Sweep(answers, in, out);
    case Construction::PolyFirstNode:
      return PolyFirstNode(answers, in, out);
    case Construction::PolyCentre:
      return PolyCentre(answers, in, out);
    case Construction::Extrude:
      return Extrude(answers, in, out);
  }
  // Reached only for a kind that matches no case; nothing is written.
  return 0;
}

namespace {

// The statements around the mesh: the include lines, the declaration of the union `Bench`
// that holds it, and its instance.
void Opening(bool dkb, std::FILE* out) {
  if (dkb) {
    std::fputs(
        "#include \"colors.dat\" \n#include \"shapes.dat\" \n#include \"shapesq.dat\" \n"
        "#include \"textures.dat\" \n\n",
        out);
    std::fputs("#declare Bench = \n\n  object      \n\n    union        \n\n", out);
  } else {
    std::fputs(
        "#include \"colors.inc\" \n#include \"shapes.inc\" \n#include \"shapes2.inc\" \n"
        "#include \"shapesq.inc\" \n#include \"textures.inc\" \n\n",
        out);
    std::fputs(
        "#declare Bench = \n\n  object      \n    {         \n     union       \n"
        "       {      \n",
        out);
  }
}

void Closing(bool dkb, std::FILE* out) {
  // Unit scale with zero rotation and translation leaves the mesh where it was built.
  const double none[3] = {0, 0, 0}, unit[3] = {1, 1, 1};
  if (dkb) {
    std::fputs("    end_union   \n\n  end_object    \n\ncomposite \n  object  \n    Bench    \n",
               out);
    std::fprintf(out, "      scale     < %lf %lf %lf > \n", unit[0], unit[1], unit[2]);
    std::fprintf(out, "      rotate    < %lf %lf %lf > \n", none[0], none[1], none[2]);
    std::fprintf(out, "      translate < %lf %lf %lf > \n", none[0], none[1], none[2]);
    std::fputs("      texture color White end_texture \n  end_object  \nend_composite \n\n", out);
  } else {
    std::fputs(
        "       } \n    }    \n\ncomposite \n  {       \n   object \n     {    \n"
        "      Bench  \n",
        out);
    std::fprintf(out, "        scale     < %lf %lf %lf > \n", unit[0], unit[1], unit[2]);
    std::fprintf(out, "        rotate    < %lf %lf %lf > \n", none[0], none[1], none[2]);
    std::fprintf(out, "        translate < %lf %lf %lf > \n", none[0], none[1], none[2]);
    std::fputs("        texture { color White } \n     }   \n   }     \n\n", out);
  }
}

}  // namespace

// The three calls must keep this order, as they write one text to `out`. The surrounding
// statements are written even when the mesh has no triangles.
long ReferenceScene(const MeshAnswers& answers, std::FILE* in, std::FILE* out) {
  Opening(answers.dkb, out);
  long triangles = ReferenceMesh(answers, in, out);
  Closing(answers.dkb, out);
  return triangles;
}
