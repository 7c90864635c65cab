// A POV 3.7 sweep made by the real program against the triangles of its POV 1.0 file: the same
// surface, a full turn closed on its first ring, and the normals where a profile meets the axis.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/mesh2_block.h"

namespace {

// The scene file of a sweep of `profile` with the typed `answers` (rotation, segments,
// smooth), run as a session with `args`: s.pov with the union T.
std::string SweepScene(const std::string& profile, const std::string& answers,
                       const std::vector<std::string>& args) {
  TempDir dir;
  WriteFile(dir.File("c.txt"), profile);
  RunResult run =
      RunSession(dir.path(), "f\nf\ns.pov\no\nT\nu\nq\nc\ns\nc.txt\n" + answers + "\nq\nx\n", args);
  EXPECT_EQ(run.status, 0) << run.errors;
  return ReadFile(dir.File("s.pov"));
}

Mesh2 Mesh2Of(const std::string& scene) {
  Mesh2 mesh;
  EXPECT_EQ(ReadMesh2(scene, &mesh), "") << scene;
  EXPECT_EQ(StructureFault(mesh), "") << scene;
  return mesh;
}

using Triangle = std::array<Vec, 3>;

Vec Minus(const Vec& a, const Vec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Length(const Vec& v) {
  return std::hypot(v.x, v.y, v.z);
}
double Area(const Triangle& t) {
  Vec u = Minus(t[1], t[0]), v = Minus(t[2], t[0]);
  return Length({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x}) / 2;
}

// The triangles of a 1.0 file's triangle statements, each vertex the first vector of its line,
// those of no area left out (the 3.7 block has no face with two equal points).
std::vector<Triangle> TrianglesOf10(const std::string& scene) {
  std::vector<Triangle> triangles;
  std::istringstream in(scene);
  std::string line;
  while (std::getline(in, line)) {
    if (line != "      triangle {" && line != "      smooth_triangle {") continue;
    Triangle t;
    for (Vec& v : t) {
      std::getline(in, line);
      EXPECT_EQ(std::sscanf(line.c_str(), " <%lf %lf %lf>", &v.x, &v.y, &v.z), 3) << line;
    }
    if (Area(t) > 1e-12) triangles.push_back(t);
  }
  return triangles;
}

struct Profile {
  std::string what, text;
};

const Profile kCrossing{"crosses the axis", "0 -1\n1 -0.5\n2 1\n"};
const Profile kCone{"cone to a point", "0 1\n1 0.5\n2 0\n"};
const Profile kBowl{"bowl meeting the axis at a slant", "0 0\n0.2 1\n0.8 2\n2 2.5\n"};

TEST(Sweep37, TheMeshIsTheSurfaceOfThe10Triangles) {
  const Profile profiles[] = {
      kCrossing,
      // A negative point that both its neighbours sweep as the outer one, a mirrored ring.
      {"a mirrored ring between two bands", "0 -1\n1 -0.5\n2 -1.5\n3 2\n"},
      {"crosses the axis, read from the top", "2 1\n1 -0.5\n0 -1\n"},
      kCone,
      kBowl,
      {"vase on the axis at both ends", "-2 0\n-2 1\n-1 1.5\n0 0.8\n1 0.6\n2 1.2\n2.2 0\n"},
  };
  for (const Profile& profile : profiles) {
    for (std::string answers : {"360\n24\n0\n", "360\n24\n1\n", "270\n10\n0\n", "-360\n7\n1\n"}) {
      SCOPED_TRACE(profile.what + ", " + answers);
      std::vector<Triangle> triangles = TrianglesOf10(SweepScene(profile.text, answers, {}));
      Mesh2 mesh = Mesh2Of(SweepScene(profile.text, answers, {"--pov", "3.7"}));
      ASSERT_EQ(mesh.faces.size(), triangles.size());
      for (size_t f = 0; f < triangles.size(); ++f) {
        for (size_t k = 0; k < 3; ++k) {
          const Vec& want = triangles[f][k];
          const Vec& got = mesh.points[static_cast<size_t>(mesh.faces[f][k])];
          // Six significant digits against six decimals; a full turn's last edge 5e-6 short.
          EXPECT_LT(Length(Minus(got, want)), 2e-5)
              << "face " << f << " corner " << k << ": " << got.x << " " << got.y << " " << got.z
              << " against " << want.x << " " << want.y << " " << want.z;
        }
      }
    }
  }
}

// Two points of the mesh away from the axis that lie within 1e-4 of each other: a seam.
bool HasSeam(const Mesh2& mesh) {
  for (size_t i = 0; i < mesh.points.size(); ++i) {
    const Vec& p = mesh.points[i];
    if (std::hypot(p.x, p.z) < 1e-9) continue;
    for (size_t j = i + 1; j < mesh.points.size(); ++j) {
      if (Length(Minus(p, mesh.points[j])) < 1e-4) return true;
    }
  }
  return false;
}

TEST(Sweep37, AFullTurnClosesOnItsFirstRing) {
  struct Row {
    std::string rotation;
    bool closes;
  };
  // 359.9999 degrees end 7e-6 short of a whole turn, 359.99 degrees 1.8e-4.
  const Row rows[] = {{"360", true}, {"-360", true}, {"359.9999", true}, {"359.99", false}};
  const int seg = 12;
  for (const Row& row : rows) {
    for (const char* smooth : {"0", "1"}) {
      SCOPED_TRACE(row.rotation + (smooth[0] == '1' ? " smooth" : " flat"));
      // On the axis, then two rings.
      Mesh2 mesh = Mesh2Of(SweepScene("0 0\n1 1\n2 1.5\n", row.rotation + "\n12\n" + smooth + "\n",
                                      {"--pov", "3.7"}));
      long axis = smooth[0] == '1' ? seg : 1;
      EXPECT_EQ(mesh.pointCount, axis + 2 * (row.closes ? seg : seg + 1));
      EXPECT_EQ(mesh.faceCount, seg + 2 * seg);
      EXPECT_EQ(HasSeam(mesh), false);
    }
  }
}

struct Place {
  double r, h;
};

// The outward normal (r >= 0) of the profile at point `i`, in its plane: perpendicular to the
// mean direction of its segments, a point on the axis at distance 0.
Place ProfileNormalAt(const std::vector<Place>& profile, size_t i) {
  double tr = 0, th = 0;
  auto add = [&](const Place& from, const Place& to) {
    double dr = to.r - from.r, dh = to.h - from.h, length = std::hypot(dr, dh);
    tr += dr / length;
    th += dh / length;
  };
  if (i > 0) add(profile[i - 1], profile[i]);
  if (i + 1 < profile.size()) add(profile[i], profile[i + 1]);
  double length = std::hypot(tr, th), nr = th / length, nh = -tr / length;
  return nr < 0 ? Place{-nr, -nh} : Place{nr, nh};
}

Vec Turned(const Place& n, double angle) {
  return {n.r * std::cos(angle), n.h, n.r * std::sin(angle)};
}

TEST(Sweep37, EveryFaceCornerHasTheNormalOfTheProfileThere) {
  for (const Profile& profile : {kCone, kBowl}) {
    // Also read from its other end, whose normals the program turns the other way round.
    std::vector<Place> places;
    std::istringstream in(profile.text);
    for (Place p; in >> p.h >> p.r;) places.push_back(p);
    std::string reversed;
    for (auto p = places.rbegin(); p != places.rend(); ++p) {
      std::ostringstream line;
      line << p->h << " " << p->r << "\n";
      reversed += line.str();
    }
    for (const std::string& text : {profile.text, reversed}) {
      for (std::string answers : {"360\n16\n1\n", "300\n9\n1\n"}) {
        SCOPED_TRACE(profile.what + ", " + answers + text);
        Mesh2 mesh = Mesh2Of(SweepScene(text, answers, {"--pov", "3.7"}));
        ASSERT_EQ(mesh.normals.size(), mesh.points.size());
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
          const std::vector<long>& face = mesh.faces[f];
          for (size_t k = 0; k < 3; ++k) {
            const Vec& p = mesh.points[static_cast<size_t>(face[k])];
            double radius = std::hypot(p.x, p.z);
            Vec want;
            if (radius < 1e-9) {
              // On the axis: the face's own band, turned to the middle of the face.
              const Vec& q = mesh.points[static_cast<size_t>(face[(k + 1) % 3])];
              const Vec& s = mesh.points[static_cast<size_t>(face[(k + 2) % 3])];
              std::vector<Place> band = {{0, p.y}, {std::hypot(q.x, q.z), q.y}};
              want = Turned(ProfileNormalAt(band, 0), std::atan2(q.z + s.z, q.x + s.x));
            } else {
              size_t i = 0;
              while (i < places.size() && !(std::abs(places[i].h - p.y) < 1e-6 &&
                                            std::abs(places[i].r - radius) < 1e-5)) {
                ++i;
              }
              ASSERT_LT(i, places.size()) << "a point off the profile";
              want = Turned(ProfileNormalAt(places, i), std::atan2(p.z, p.x));
            }
            const Vec& got = mesh.normals[static_cast<size_t>(face[k])];
            EXPECT_GT(want.x * got.x + want.y * got.y + want.z * got.z, 0.999)
                << "face " << f << " corner " << k << " at " << p.x << " " << p.y << " " << p.z;
          }
        }
      }
    }
  }
}

}  // namespace
