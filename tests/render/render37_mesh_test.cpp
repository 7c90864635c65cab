// The constructions' mesh2 blocks as an object's only member and after a first one, made by
// the real program with --pov 3.7 and rendered by POV-Ray 3.7 in its own language: no parse
// error, no warning at all, the mesh in the picture.
#include <gtest/gtest.h>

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
// A first member, off to the side.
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
       // A full turn: each ring closes on its first points, 16 of them.
       "/* belly */\n\tmesh2 {\n\t  vertex_vectors { 82,\n"},
      {"SweepSmooth", "c\ns\nvase.txt\n300\n16\n1\n\nq\n", "vase.txt", kVase,
       // Each end on the axis is a point for each of its 16 faces, with the face's normal.
       "\t  normal_vectors { 117,\n"},
      {"PolygonAroundFirstNode", "c\np\nfan.txt\ny\nn\n0\ny\n\nq\n", "fan.txt",
       "0 0\n-2 -1.5\n2 -1.5\n2 1.5\n-2 1.5\n", "\t  face_indices { 4,\n"},
      {"PolygonAroundCentre", "c\np\nstar.txt\nn\nn\n0\ny\n\nq\n", "star.txt", kStar,
       "/* star */\n\tmesh2 {\n\t  vertex_vectors { 11,\n"},
      {"Extrusion2D", "c\ne\nstar.txt\nn\n1\n-1\ny\nq\n", "star.txt", kStar,
       "\t  face_indices { 20,\n"},
      {"Extrusion3D", "c\ne\nstar3d.txt\ny\n-2\ny\nq\n", "star3d.txt", kStar3d,
       "\t  vertex_vectors { 20,\n<0,2,1><0,2,-1><-0.47,0.647,1>"},
  };
}

class RenderPov37Mesh : public testing::TestWithParam<MeshRow> {};

TEST_P(RenderPov37Mesh, RendersWithNoWarningAndTheMeshInThePicture) {
  const MeshRow& row = GetParam();
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  // The mesh as the object's one member, which is then the declaration itself, and after a
  // first member, which opens the union.
  for (bool ball : {false, true}) {
    SCOPED_TRACE(ball ? "after a ball" : "alone");
    TempDir dir;
    WriteFile(dir.File(row.file), row.text);
    std::string session = "f\nf\nscene.pov\nq\n" + kViewAndLight + "f\no\nShape\nu\nq\n" +
                          (ball ? kBall : "") + row.keys + "x\n";
    RunResult run = RunSession(dir.path(), session, {"--pov", "3.7"});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string scene = ReadFile(dir.File("scene.pov"));
    EXPECT_NE(scene.find(row.mark), std::string::npos) << scene;
    EXPECT_NE(scene.find(ball ? "#declare Shape = union {\n" : "#declare Shape =\n"),
              std::string::npos)
        << scene;
    PovRender render = RenderPov(dir.path(), "scene.pov", kWidth, kHeight, PovLanguage::V37);
    ASSERT_EQ(render.fault, "") << render.log << "\nscene:\n" << scene;
    EXPECT_EQ(ParseWarnings(render.log), std::vector<std::string>{}) << scene;
    // The same scene without its mesh: the mesh adds a good many pixels.
    size_t open = scene.find("\tmesh2 {\n"), close = scene.find("\n\t}\n", open);
    ASSERT_NE(close, std::string::npos);
    std::string rest = scene.substr(0, open) + scene.substr(close + 4);
    if (!ball)
      rest = rest.replace(rest.find("#declare Shape ="), 16, "#declare Shape = sphere { 0, 0 }");
    WriteFile(dir.File("rest.pov"), rest);
    PovRender without = RenderPov(dir.path(), "rest.pov", kWidth, kHeight, PovLanguage::V37);
    ASSERT_EQ(without.fault, "") << without.log << rest;
    EXPECT_GE(CountLitPixels(render.picture), CountLitPixels(without.picture) + 250) << scene;
  }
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
  EXPECT_NE(RenderPov(dir.path(), "count.pov", kWidth, kHeight, PovLanguage::V37).fault, "");
  WriteFile(dir.File("flat.pov"),
            head +
                "union { triangle { <0,0,0>, <1,0,0>, <1,0,0> } sphere { <0,0,0>, 1 }\n"
                "pigment { color rgb 1 } }\n");
  PovRender render = RenderPov(dir.path(), "flat.pov", kWidth, kHeight, PovLanguage::V37);
  ASSERT_EQ(render.fault, "") << render.log;
  EXPECT_NE(ParseWarnings(render.log), std::vector<std::string>{}) << render.log;
}

void PrintTo(const MeshRow& row, std::ostream* out) {
  *out << row.name;
}

std::string RowName(const testing::TestParamInfo<MeshRow>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Constructions, RenderPov37Mesh, testing::ValuesIn(Rows()), RowName);

}  // namespace
