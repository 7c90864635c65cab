// The complex polygon through the real binary: an outline its fan would not fill is covered
// exactly by its own triangles, and a fan that fills it keeps its bytes, in every language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/mesh2_block.h"
#include "support/texts.h"

namespace {

constexpr const char* kComplete = "\nPolygon Creation Complete - Press Enter to Return: ";
constexpr const char* kNote =
    "\nNote: a fan would fall outside this outline, so it was triangulated\n";
constexpr const char* kWarning =
    "\nWarning: the outline crosses itself, so its fan may cover some area twice\n";

struct P3 {
  double x, y, z;
};
using Tri = std::array<P3, 3>;

// The languages: the run's command line and the scene file type switch of its session.
struct Lang {
  const char* name;
  std::vector<std::string> args;
  std::string toType;  // keys from the main menu that switch the scene file type
  std::string scene;
};
const Lang kLangs[] = {{"POV 1.0", {}, "", "s.pov"},
                       {"DKB", {}, "pt\nq\n", "s.dkb"},
                       {"POV 3.7", {"--pov", "3.7"}, "", "s.pov"}};

struct PolyRun {
  std::string screen;
  std::string mesh;  // what the union T holds
};

// The mesh between the head of the union T and its end, checked to stand in the file whole.
std::string MeshOfT(const Lang& lang, const std::string& file) {
  std::string head, tail;
  if (lang.name == std::string("DKB")) {
    head = std::string(kDkbIncludes) + "#declare T = \n\n  object      \n\n    union        \n\n";
    tail = "    end_union   \n\n  end_object    \n\n";
  } else if (lang.args.empty()) {
    head = std::string(kPovIncludes) + PovOpening("T");
    tail = PovClosing("T");
  } else {
    head = std::string(kPov37Includes) + "#declare T =\n";
    tail = "\nobject {\n  T\n";
  }
  EXPECT_EQ(file.substr(0, head.size()), head);
  size_t end = file.rfind(tail);
  EXPECT_NE(end, std::string::npos) << file;
  if (end == std::string::npos || end < head.size()) return "";
  return file.substr(head.size(), end - head.size());
}

// Runs the polygon on `coords` with `answers` (from the fan-centre question to the closing
// one) in `lang`, in an object T.
PolyRun RunPoly(const Lang& lang, const std::string& coords, const std::string& answers) {
  TempDir dir;
  WriteFile(dir.File("c.txt"), coords);
  RunResult run =
      RunSession(dir.path(),
                 lang.toType + "ff\n" + lang.scene + "\no\nT\nu\nqcp\nc.txt\n" + answers + "\nqx\n",
                 lang.args);
  EXPECT_EQ(run.status, 0) << run.screen;
  return {run.screen, MeshOfT(lang, ReadFile(dir.File(lang.scene)))};
}

// The triangles of a mesh as written: triangle statements, or a mesh2 block.
std::vector<Tri> TrianglesOf(const Lang& lang, const std::string& mesh) {
  std::vector<Tri> tris;
  if (!lang.args.empty()) {
    Mesh2 block;
    EXPECT_EQ(ReadMesh2(mesh, &block), "") << mesh;
    EXPECT_EQ(StructureFault(block), "") << mesh;
    for (const auto& f : block.faces) {
      Tri t;
      for (int k = 0; k < 3; ++k) {
        const Vec& v = block.points[static_cast<size_t>(f[static_cast<size_t>(k)])];
        t[static_cast<size_t>(k)] = {v.x, v.y, v.z};
      }
      tris.push_back(t);
    }
    return tris;
  }
  // Each vertex of a triangle statement is "< x y z >".
  std::vector<P3> corners;
  for (size_t at = mesh.find("< "); at != std::string::npos; at = mesh.find("< ", at + 1)) {
    P3 c{};
    EXPECT_EQ(std::sscanf(mesh.c_str() + at, "< %lf %lf %lf >", &c.x, &c.y, &c.z), 3);
    corners.push_back(c);
  }
  EXPECT_EQ(corners.size() % 3, 0u);
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    tris.push_back({corners[i], corners[i + 1], corners[i + 2]});
  }
  return tris;
}

P3 Minus(const P3& a, const P3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P3 Cross(const P3& a, const P3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const P3& a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

double TriangleArea(const Tri& t) {
  return Length(Cross(Minus(t[1], t[0]), Minus(t[2], t[0]))) / 2;
}

// The area of a plane polygon in space: half the length of the sum of its edges' crosses.
double PolygonArea(const std::vector<P3>& ring) {
  P3 sum{0, 0, 0};
  for (size_t i = 0; i < ring.size(); ++i) {
    P3 c = Cross(ring[i], ring[(i + 1) % ring.size()]);
    sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
  }
  return Length(sum) / 2;
}

// A point seen along the axis its plane is least upright to: x and y, y and z, or z and x.
struct Flat {
  double u, v;
};
int Dropped(const std::vector<P3>& ring) {
  P3 n{0, 0, 0};
  for (size_t i = 0; i < ring.size(); ++i) {
    P3 c = Cross(ring[i], ring[(i + 1) % ring.size()]);
    n = {n.x + std::fabs(c.x), n.y + std::fabs(c.y), n.z + std::fabs(c.z)};
  }
  return n.z >= n.x && n.z >= n.y ? 2 : n.x >= n.y ? 0 : 1;
}
Flat Seen(const P3& p, int dropped) {
  if (dropped == 2) return {p.x, p.y};
  if (dropped == 0) return {p.y, p.z};
  return {p.z, p.x};
}

bool InTriangle(const Flat& q, const std::array<Flat, 3>& t) {
  auto side = [&](const Flat& a, const Flat& b) {
    return (b.u - a.u) * (q.v - a.v) - (b.v - a.v) * (q.u - a.u);
  };
  double s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
  return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

bool InPolygon(const Flat& q, const std::vector<Flat>& ring) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Flat &a = ring[i], &b = ring[j];
    if ((a.v > q.v) != (b.v > q.v) && q.u < (b.u - a.u) * (q.v - a.v) / (b.v - a.v) + a.u) {
      inside = !inside;
    }
  }
  return inside;
}

// The triangles cover the outline `ring` exactly once and nothing outside it, each with
// area, every corner a vertex of the outline.
void ExpectCovers(const std::vector<Tri>& tris, const std::vector<P3>& ring) {
  ASSERT_FALSE(tris.empty());
  double area = 0;
  for (const Tri& t : tris) {
    EXPECT_GT(TriangleArea(t), 1e-6);
    area += TriangleArea(t);
    for (const P3& corner : t) {
      bool isVertex = false;
      for (const P3& v : ring) {
        isVertex = isVertex || Length(Minus(corner, v)) < 2e-6;
      }
      EXPECT_TRUE(isVertex) << corner.x << " " << corner.y << " " << corner.z;
    }
  }
  EXPECT_NEAR(area, PolygonArea(ring), 1e-5);
  const int dropped = Dropped(ring);
  std::vector<Flat> outline;
  for (const P3& v : ring) outline.push_back(Seen(v, dropped));
  std::vector<std::array<Flat, 3>> seen;
  for (const Tri& t : tris) {
    seen.push_back({Seen(t[0], dropped), Seen(t[1], dropped), Seen(t[2], dropped)});
  }
  double lowU = 1e300, highU = -1e300, lowV = 1e300, highV = -1e300;
  for (const Flat& f : outline) {
    lowU = std::min(lowU, f.u), highU = std::max(highU, f.u);
    lowV = std::min(lowV, f.v), highV = std::max(highV, f.v);
  }
  // A grid off the outline's edges, reaching beyond them all round.
  for (double u = lowU - 0.5 + 0.0137; u < highU + 0.5; u += 0.0931) {
    for (double v = lowV - 0.5 + 0.0071; v < highV + 0.5; v += 0.0877) {
      int under = 0;
      for (const auto& t : seen) under += InTriangle({u, v}, t) ? 1 : 0;
      ASSERT_EQ(under, InPolygon({u, v}, outline) ? 1 : 0) << "at " << u << " " << v;
    }
  }
}

// The U of the reports: its notch holds the mean of its nodes.
const std::vector<std::array<double, 2>> kU = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                               {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// The lines of a coordinate file of these nodes: x and y, and in a 3D file z with six decimals.
std::string Lines(const std::vector<P3>& nodes, bool is3D) {
  std::string text;
  char line[96];
  for (const P3& n : nodes) {
    std::snprintf(line, sizeof line, is3D ? "%g %g %.6f\n" : "%g %g\n", n.x, n.y, n.z);
    text += line;
  }
  return text;
}

// On a tilted plane, none of whose numbers is whole.
double Tilted(double x, double y) {
  return 0.3 * x + 0.7 * y + 0.1;
}

std::vector<P3> Ring(const std::vector<std::array<double, 2>>& nodes, bool tilted, double z) {
  std::vector<P3> ring;
  for (const auto& n : nodes) ring.push_back({n[0], n[1], tilted ? Tilted(n[0], n[1]) : z});
  return ring;
}

// The nodes standing in the plane y = 1, their second number as z.
std::vector<P3> UprightRing(const std::vector<std::array<double, 2>>& nodes) {
  std::vector<P3> ring;
  for (const auto& n : nodes) ring.push_back({n[0], 1, n[1]});
  return ring;
}

std::vector<std::array<double, 2>> Reversed(std::vector<std::array<double, 2>> nodes) {
  return {nodes.rbegin(), nodes.rend()};
}

TEST(Outline, AConcaveOutlineIsCoveredExactlyByItsOwnTrianglesInEveryLanguage) {
  struct Row {
    std::string what;
    std::string coords;
    std::string answers;      // from the fan-centre question to the closing question
    std::vector<P3> outline;  // what the triangles must cover
  };
  const std::vector<std::array<double, 2>> corner = {{0, 0}, {4, 0}, {1, 1}, {0, 4}};
  const std::string flat = "n\n2.5\n";  // a 2D file in the plane z = 2.5
  std::vector<Row> rows = {
      {"U around its centre, closed", Lines(Ring(kU, false, 2.5), false), "n\n" + flat + "y\n",
       Ring(kU, false, 2.5)},
      {"U around its centre, open", Lines(Ring(kU, false, 2.5), false), "n\n" + flat + "n\n",
       Ring(kU, false, 2.5)},
      {"U around its first node, a corner, closed",
       "/* U */\n" + Lines(Ring(kU, false, 2.5), false), "y\n" + flat + "y\n",
       Ring(kU, false, 2.5)},
      {"U reversed, around its first node 0 3, open", Lines(Ring(Reversed(kU), false, 2.5), false),
       "y\n" + flat + "n\n", Ring(kU, false, 2.5)},
      {"U around a common node in its base that does not see its arms, closed",
       "1.5 0.5\n" + Lines(Ring(kU, false, 2.5), false), "y\n" + flat + "y\n",
       Ring(kU, false, 2.5)},
      {"a corner whose closing triangle falls outside", Lines(Ring(corner, false, 2.5), false),
       "y\n" + flat + "y\n", Ring(corner, false, 2.5)},
      {"U on a tilted plane around its centre, closed", Lines(Ring(kU, true, 0), true), "n\ny\ny\n",
       Ring(kU, true, 0)},
      {"U on a tilted plane around its centre, open", Lines(Ring(kU, true, 0), true), "n\ny\nn\n",
       Ring(kU, true, 0)},
      {"U on a tilted plane around its first node, closed", Lines(Ring(kU, true, 0), true),
       "y\ny\ny\n", Ring(kU, true, 0)},
      {"U reversed on a tilted plane around its first node, open",
       Lines(Ring(Reversed(kU), true, 0), true), "y\ny\nn\n", Ring(kU, true, 0)},
      {"U upright in the plane y = 1, around its centre, closed", Lines(UprightRing(kU), true),
       "n\ny\ny\n", UprightRing(kU)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const Lang& lang : kLangs) {
      SCOPED_TRACE(lang.name);
      PolyRun run = RunPoly(lang, row.coords, row.answers);
      EXPECT_NE(run.screen.find(std::string(kNote) + kComplete), std::string::npos) << run.screen;
      if (row.coords.rfind("/* U */", 0) == 0) {
        EXPECT_EQ(run.mesh.rfind("/* U */\n", 0), 0u) << run.mesh;
      }
      ExpectCovers(TrianglesOf(lang, run.mesh), row.outline);
    }
  }
}

// ---- fans that fill their outlines, to the byte ----

std::string Num(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

std::string Vertex(const P3& p) {
  return Num(p.x) + " " + Num(p.y) + " " + Num(p.z);
}

// The fan's mesh as each language writes it: around `centre`, the triangles of the outline
// nodes one after the other, and the closing one.
std::string FanText(const Lang& lang, const P3& centre, const std::vector<P3>& outline,
                    bool close) {
  std::vector<std::array<size_t, 2>> sides;  // outline numbers, from 1
  for (size_t k = 1; k < outline.size(); ++k) sides.push_back({k, k + 1});
  if (close) sides.push_back({1, outline.size()});
  std::vector<P3> points = {centre};
  points.insert(points.end(), outline.begin(), outline.end());
  std::string text;
  if (!lang.args.empty()) {
    std::vector<std::string> entries, faces;
    for (const P3& p : points) entries.push_back(Mesh2PointText(p.x, p.y, p.z));
    for (const auto& s : sides) {
      // Built by appending: GCC 12 takes the strings added with + here for overlapping copies.
      std::string face = "<0,";
      face.append(std::to_string(s[0])).append(",").append(std::to_string(s[1])).append(">");
      faces.push_back(face);
    }
    return "\tmesh2 {\n" + Mesh2ListText("vertex_vectors", entries) +
           Mesh2ListText("face_indices", faces) + "\t}\n";
  }
  for (const auto& s : sides) {
    std::string a = Vertex(centre), b = Vertex(points[s[0]]), c = Vertex(points[s[1]]);
    if (lang.name == std::string("DKB")) {
      text += "\ttriangle \n\t  < " + a + " > \n\t  < " + b + " > \n\t  < " + c +
              " > \n\tend_triangle \n\n";
    } else {
      text += "\ttriangle \n\t  { < " + a + " > \n\t    < " + b + " > \n\t    < " + c +
              " > \n\t  }      \n\n";
    }
  }
  return text;
}

P3 Mean(const std::vector<P3>& nodes) {
  double x = 0, y = 0, z = 0;
  for (const P3& p : nodes) x += p.x, y += p.y, z += p.z;
  double n = static_cast<double>(nodes.size());
  return {x / n, y / n, z / n};
}

TEST(Outline, AFanThatFillsItsOutlineKeepsItsBytesInEveryLanguage) {
  struct Row {
    std::string what;
    std::vector<P3> nodes;  // the file's, in its order
    bool is3D;
    bool aroundFirst;
    bool close;
    const char* said;  // what the screen says before the completion line
  };
  auto flat = [](const std::vector<std::array<double, 2>>& xy) { return Ring(xy, false, 2.5); };
  const std::vector<std::array<double, 2>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<std::array<double, 2>> cross = {{1, -3}, {1, -1},  {3, -1},  {3, 1},
                                                    {1, 1},  {1, 3},   {-1, 3},  {-1, 1},
                                                    {-3, 1}, {-3, -1}, {-1, -1}, {-1, -3}};
  std::vector<P3> crossAroundKernel = flat(cross);
  crossAroundKernel.insert(crossAroundKernel.begin(), P3{0.5, -0.25, 2.5});
  std::vector<P3> cone = Ring(kU, false, 0);
  cone.insert(cone.begin(), P3{1.5, 1.75, 2});
  std::vector<Row> rows = {
      {"convex, around the centre, closed", flat(square), false, false, true, ""},
      {"convex, around a corner, closed", flat(square), false, true, true, ""},
      {"convex, around a corner, open", flat(square), false, true, false, ""},
      {"star-shaped, around its centre, closed", flat(cross), false, false, true, ""},
      {"star-shaped, around a node of its kernel, closed", crossAroundKernel, false, true, true,
       ""},
      {"a node on a straight edge, around a corner, open",
       flat({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}}), false, true, false, ""},
      {"an outline that ends where it began, around its centre, open",
       flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), false, false, false, ""},
      {"a bow tie, around its centre, closed", flat({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), false, false,
       true, kWarning},
      {"a cone over the U, around its apex, closed", cone, true, true, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string coords = Lines(row.nodes, row.is3D);
    std::string answers = std::string(row.aroundFirst ? "y\n" : "n\n") +
                          (row.is3D ? "y\n" : "n\n2.5\n") + (row.close ? "y\n" : "n\n");
    P3 centre = row.aroundFirst ? row.nodes.front() : Mean(row.nodes);
    std::vector<P3> outline(row.nodes.begin() + (row.aroundFirst ? 1 : 0), row.nodes.end());
    for (const Lang& lang : kLangs) {
      SCOPED_TRACE(lang.name);
      PolyRun run = RunPoly(lang, coords, answers);
      EXPECT_EQ(run.mesh, FanText(lang, centre, outline, row.close));
      EXPECT_NE(run.screen.find("3D (y/n) " + std::string(row.is3D ? "" : "Z Plane Coordinate ") +
                                "Do you want to close the Polygon (y/n)" +
                                (row.aroundFirst ? " " : "") + row.said + kComplete),
                std::string::npos)
          << run.screen;
    }
  }
}

// A circle of `n` nodes of radius 10000, convex still in the six decimals of the scene file,
// with a hook from node `hook` (if any): that node drawn in to radius 5000 and
// the next one too, ahead by 20 nodes, so that the outline, still simple, turns back there and
// hides some of itself from the centre.
std::vector<P3> LargeRing(int n, int hook) {
  std::vector<P3> ring;
  for (int i = 0; i < n; ++i) {
    const bool hooked = hook >= 0 && (i == hook || i == hook + 1);
    double t = 6.283185307179586 * (hooked && i == hook + 1 ? i + 19 : i) / n;
    double r = hooked ? 5000 : 10000;
    char text[64];
    std::snprintf(text, sizeof text, "%.17g %.17g", r * std::cos(t), r * std::sin(t));
    P3 p{0, 0, 2.5};
    EXPECT_EQ(std::sscanf(text, "%lf %lf", &p.x, &p.y), 2);
    ring.push_back(p);
  }
  return ring;
}

TEST(Outline, ALargeFileIsDecidedAsASmallOneWhereverItsOutlineTurnsBack) {
  // The coordinate file spans several of the blocks its reading's threads convert and check,
  // the first blocks checked in order before the check has its turn.
  const int n = 50000;
  const P3 centre{0, 0, 2.5};
  struct Row {
    std::string what;
    int hook;  // -1 for none: the fan fills its outline
  };
  const Row rows[] = {{"convex", -1},
                      {"turning back in the first block", 40},
                      {"turning back in the last block", n - 40}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<P3> ring = LargeRing(n, row.hook);
    for (bool aroundFirst : {true, false}) {
      SCOPED_TRACE(aroundFirst ? "around the first node" : "around the centre");
      std::vector<P3> nodes = ring;
      if (aroundFirst) nodes.insert(nodes.begin(), centre);
      std::string coords;
      for (const P3& p : nodes) {
        char line[96];
        std::snprintf(line, sizeof line, "%.17g %.17g\n", p.x, p.y);
        coords += line;
      }
      for (const Lang& lang : kLangs) {
        SCOPED_TRACE(lang.name);
        PolyRun run =
            RunPoly(lang, coords, std::string(aroundFirst ? "y\n" : "n\n") + "n\n2.5\ny\n");
        const bool fills = row.hook < 0;
        EXPECT_EQ(run.screen.find(kNote) == std::string::npos, fills);
        EXPECT_NE(run.screen.find(kComplete), std::string::npos);
        const std::string fan = FanText(lang, aroundFirst ? centre : Mean(nodes), ring, true);
        if (fills) {
          EXPECT_TRUE(run.mesh == fan) << "not the fan's bytes";
        } else {
          EXPECT_FALSE(run.mesh == fan) << "the fan, not the outline's triangles";
          EXPECT_GT(run.mesh.size(), fan.size() / 2);
        }
      }
    }
  }
}

}  // namespace
