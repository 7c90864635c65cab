// The constructions written with --pov 3.7, made by the real program from a session and
// rendered by POV-Ray 3.7 in its own language: no parse error, no warning at all, the mesh in
// the picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "render/povray.h"
#include "support/harness.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

const std::string kViewAndLight = "a\nv\n0 4 -12\n0 0 0\n1.333333\n\nl\n10 20 -20\n\nq\n";
// A second member, off to the side: POV-Ray warns of an object of fewer than two.
const std::string kBall = "a\ns\n5 3 0\n0.5\n\nq\n";

const std::string kStar =
    "/* star */\n0 2\n-0.470 0.647\n-1.902 0.618\n-0.761 -0.247\n-1.176 -1.618\n0 -0.8\n"
    "1.176 -1.618\n0.761 -0.247\n1.902 0.618\n0.470 0.647\n";
const std::string kStar3d =
    "0 2 1\n-0.470 0.647 1\n-1.902 0.618 1.5\n-0.761 -0.247 1\n-1.176 -1.618 1.5\n0 -0.8 1\n"
    "1.176 -1.618 1.5\n0.761 -0.247 1\n1.902 0.618 1.5\n0.470 0.647 1\n";
// It starts on the axis and comes back to it: two axis bands, with a comment between.
const std::string kVase = "-2 0\n-2 1\n/* belly */\n-1 1.5\n0 0.8\n1 0.6\n2 1.2\n2.2 0\n";

struct MeshRow {
  std::string name;
  std::string keys;  // from the main menu back to it, while the object is open
  std::string file, text;
  std::string mark;  // a text the scene holds
};

std::vector<MeshRow> Rows() {
  return {
      {"SweepFlat", "c\ns\nvase.txt\n360\n16\n0\n\nq\n", "vase.txt", kVase,
       "/* belly */\n\tmesh2 {\n\t  vertex_vectors { 87,\n"},
      {"SweepSmooth", "c\ns\nvase.txt\n300\n16\n1\n\nq\n", "vase.txt", kVase,
       "\t  normal_vectors { 87,\n"},
      {"PolygonAroundFirstNode", "c\np\nfan.txt\ny\nn\n0\ny\n\nq\n", "fan.txt",
       "0 0\n-2 -1.5\n2 -1.5\n2 1.5\n-2 1.5\n", "\t  face_indices { 4,\n"},
      {"PolygonAroundCentre", "c\np\nstar.txt\nn\nn\n0\ny\n\nq\n", "star.txt", kStar,
       "/* star */\n\tmesh2 {\n\t  vertex_vectors { 11,\n"},
      {"Extrusion2D", "c\ne\nstar.txt\nn\n1\n-1\ny\nq\n", "star.txt", kStar,
       "\t  face_indices { 20,\n"},
      {"Extrusion3D", "c\ne\nstar3d.txt\ny\n-2\ny\nq\n", "star3d.txt", kStar3d,
       "\t  vertex_vectors { 20,\n<0,2,1>,\n<0,2,-1>,\n"},
  };
}

// POV-Ray in its own language: no +MV option.
PovRender Render37(const std::string& dir, const std::string& povFile) {
  PovRender render;
  std::string ppm = povFile + ".ppm";
  std::string command = "cd '" + dir + "' && '" + PovrayPath() + "' '+I" + povFile + "' '+O" + ppm +
                        "' +FP +W" + std::to_string(kWidth) + " +H" + std::to_string(kHeight) +
                        " -D -V > .povray-log 2>&1";
  int raw = std::system(command.c_str());
  render.ran = true;
  render.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  render.log = ReadFile(dir + "/.povray-log");
  if (render.status != 0) {
    render.fault = "povray exited with status " + std::to_string(render.status);
  } else if (render.log.find("Parse Error") != std::string::npos) {
    render.fault = "povray reported a parse error";
  } else {
    ReadPpm(dir + "/" + ppm, &render.picture, &render.fault);
  }
  return render;
}

class RenderPov37Mesh : public testing::TestWithParam<MeshRow> {};

TEST_P(RenderPov37Mesh, RendersWithNoWarningAndTheMeshInThePicture) {
  const MeshRow& row = GetParam();
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  WriteFile(dir.File(row.file), row.text);
  std::string session =
      "f\nf\nscene.pov\nq\n" + kViewAndLight + "f\no\nShape\nu\nq\n" + kBall + row.keys + "x\n";
  RunResult run = RunSession(dir.path(), session, {"--pov", "3.7"});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string scene = ReadFile(dir.File("scene.pov"));
  EXPECT_NE(scene.find(row.mark), std::string::npos) << scene;
  PovRender render = Render37(dir.path(), "scene.pov");
  ASSERT_EQ(render.fault, "") << render.log << "\nscene:\n" << scene;
  EXPECT_EQ(render.log.find("Warning:"), std::string::npos) << render.log;
  // The same scene without its mesh shows only the ball: the mesh adds a good many pixels.
  size_t open = scene.find("\tmesh2 {\n"), close = scene.find("\n\t}\n", open);
  ASSERT_NE(close, std::string::npos);
  WriteFile(dir.File("ball.pov"), scene.substr(0, open) + scene.substr(close + 4));
  PovRender ball = Render37(dir.path(), "ball.pov");
  ASSERT_EQ(ball.fault, "") << ball.log;
  EXPECT_GE(CountLitPixels(render.picture), CountLitPixels(ball.picture) + 250) << scene;
}

// A check that can fail: a mesh2 with a face count one too many is a parse error, and a
// degenerate triangle statement in the 3.7 language is warned of.
TEST(RenderPov37MeshChecks, AWrongCountAndADegenerateTriangleAreCaught) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  const std::string head =
      "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
      "camera { location <0, 0, -5> look_at <0, 0, 0> }\n";
  WriteFile(dir.File("count.pov"), head +
                                       "mesh2 { vertex_vectors { 3, <0,0,0>, <1,0,0>, <0,1,0> }\n"
                                       "face_indices { 2, <0,1,2> } pigment { color rgb 1 } }\n");
  EXPECT_NE(Render37(dir.path(), "count.pov").fault, "");
  WriteFile(dir.File("flat.pov"),
            head +
                "union { triangle { <0,0,0>, <1,0,0>, <1,0,0> } sphere { <0,0,0>, 1 }\n"
                "pigment { color rgb 1 } }\n");
  PovRender render = Render37(dir.path(), "flat.pov");
  ASSERT_EQ(render.fault, "") << render.log;
  EXPECT_NE(render.log.find("Warning:"), std::string::npos) << render.log;
}

// The 1.0 camera gives up and right after look_at, which POV-Ray leaves unturned; with look_at
// moved last it is the camera the 3.7 file has.
std::string LookAtLast(std::string scene) {
  size_t at = scene.find("   look_at  <");
  size_t end = scene.find('\n', at);
  size_t close = scene.find("  } \n", at);
  if (at == std::string::npos || end == std::string::npos || close == std::string::npos) {
    return scene;
  }
  std::string line = scene.substr(at, end + 1 - at);
  scene.insert(close, line);
  scene.erase(at, line.size());
  return scene;
}

// Pixels of `a`'s object (not black) with none of `b`'s within one pixel of them.
int PixelsWithoutNeighbour(const Picture& a, const Picture& b) {
  auto lit = [](const Picture& p, int x, int y) {
    size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    return p.rgb[i] != 0 || p.rgb[i + 1] != 0 || p.rgb[i + 2] != 0;
  };
  int lonely = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!lit(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          int nx = x + dx, ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && lit(b, nx, ny);
        }
      }
      lonely += near ? 0 : 1;
    }
  }
  return lonely;
}

// The mesh2 block stands where the triangles stood: the 1.0 file of the same session, rendered
// in POV-Ray's 1.0 mode, shows the same silhouette, within one pixel at its edges.
TEST_P(RenderPov37Mesh, ShowsTheSilhouetteOfThe10Triangles) {
  const MeshRow& row = GetParam();
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  WriteFile(dir.File(row.file), row.text);
  std::string session =
      "f\nf\nscene.pov\nq\n" + kViewAndLight + "f\no\nShape\nu\nq\n" + kBall + row.keys + "x\n";
  ASSERT_EQ(RunSession(dir.path(), session, {"--pov", "3.7"}).status, 0);
  PovRender modern = Render37(dir.path(), "scene.pov");
  ASSERT_EQ(modern.fault, "") << modern.log;
  ASSERT_EQ(RunSession(dir.path(), session).status, 0);
  std::string old = ReadFile(dir.File("scene.pov"));
  ASSERT_NE(old.find("riangle"), std::string::npos);
  WriteFile(dir.File("old.pov"), LookAtLast(old));
  PovRender classic = RenderPov(dir.path(), "old.pov", kWidth, kHeight);
  ASSERT_EQ(classic.fault, "") << classic.log;
  EXPECT_GE(CountLitPixels(classic.picture), 300);
  EXPECT_EQ(PixelsWithoutNeighbour(modern.picture, classic.picture), 0);
  EXPECT_EQ(PixelsWithoutNeighbour(classic.picture, modern.picture), 0);
}

// The silhouette check sees a shape moved by two pixels' width.
TEST(RenderPov37MeshChecks, ASilhouetteMovedIsNotTheSame) {
  Picture a{8, 4, std::vector<unsigned char>(8 * 4 * 3, 0)}, b = a;
  a.rgb[(1 * 8 + 2) * 3] = 200;
  b.rgb[(1 * 8 + 3) * 3] = 200;
  EXPECT_EQ(PixelsWithoutNeighbour(a, b), 0);
  b.rgb[(1 * 8 + 3) * 3] = 0;
  b.rgb[(1 * 8 + 4) * 3 + 1] = 200;
  EXPECT_EQ(PixelsWithoutNeighbour(a, b), 1);
  EXPECT_EQ(LookAtLast("   look_at  < 1 >\n   up       < 0 >\n  } \n"),
            "   up       < 0 >\n   look_at  < 1 >\n  } \n");
}

void PrintTo(const MeshRow& row, std::ostream* out) {
  *out << row.name;
}

std::string RowName(const testing::TestParamInfo<MeshRow>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Constructions, RenderPov37Mesh, testing::ValuesIn(Rows()), RowName);

}  // namespace
