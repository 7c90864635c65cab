// The mesh writer's rows: what a row says of itself is what its writing does.
#include "odlib/mesh_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "construct/sweep_geometry.h"
#include "support/harness.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A scene file of `type` with an object open, and no input; its bytes so far.
std::string OpenWithObject(StateFixture& state, const std::string& type) {
  state.UseInput("");
  state.OpenScene(type);
  state.file.ObjStat = "ON";
  return state.Scene();
}

// A sweep reads its profile as often as its row says, which is what decides whether a pipe's
// profile is copied first; and the row's form is what the scene file gets.
TEST(MeshRows, ASweepIsToldAsOftenAsItsRowSaysInTheRowsForm) {
  struct Row {
    std::string type;
    int smooth;
    std::string opening;  // of each triangle, or of the one block
    size_t openings;
  };
  const std::vector<Row> rows = {
      {"DKB", 0, "      Triangle\n", 8},   {"DKB", 1, "      Smooth_Triangle\n", 8},
      {"POV", 0, "      triangle {\n", 8}, {"POV", 1, "      smooth_triangle {\n", 8},
      {"POV 3.7", 0, "\tmesh2 {\n", 1},    {"POV 3.7", 1, "\tmesh2 {\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type + (row.smooth != 0 ? ", smooth" : ", flat"));
    StateFixture state;
    const std::string head = OpenWithObject(state, row.type);
    int tellings = 0;
    SweepSource source = [&tellings](SweepMesh& mesh) {
      ++tellings;
      mesh.ProfilePoint(0, 1);
      mesh.ProfilePoint(1, 2);
      return true;
    };
    int rewinds = 0;
    ASSERT_TRUE(WriteSweepMesh({360, 4, row.smooth}, source, [&rewinds] { return ++rewinds > 0; }));
    EXPECT_EQ(tellings, SceneMeshRow().SweepTellings(row.smooth != 0));
    EXPECT_EQ(rewinds, tellings - 1);
    const std::string mesh = state.Scene().substr(head.size());
    EXPECT_EQ(Occurrences(mesh, row.opening), row.openings) << mesh;
  }
}

// A flat mesh is told once more, for its counts, where its row counts first, its first telling
// taking the comment lines as the row says; and its row's form is what the scene file gets.
TEST(MeshRows, AFlatMeshIsToldAsItsRowSaysInTheRowsForm) {
  struct Row {
    std::string type;
    std::string opening;  // of each triangle, or of the one block
  };
  const std::vector<Row> rows = {
      {"DKB", "\ttriangle \n"}, {"POV", "\ttriangle \n"}, {"POV 3.7", "\tmesh2 {\n"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    StateFixture state;
    const std::string head = OpenWithObject(state, row.type);
    int tellings = 0;
    std::vector<Comments> comments;
    auto source = [&](auto& mesh) {
      ++tellings;
      comments.push_back(mesh.CommentLines());
      const MeshPoint p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      for (const MeshPoint& point : p) mesh.Point(point);
      mesh.Face(0, 1, 2, p[0], p[1], p[2]);
      return true;
    };
    FacesOfCounts faces = [](const MeshCounts&) -> FaceRule {
      return [](long, long* abc) {
        abc[0] = 0;
        abc[1] = 1;
        abc[2] = 2;
      };
    };
    int rewinds = 0;
    ASSERT_TRUE(WriteFlatMesh(
        source, [&rewinds] { return ++rewinds > 0; }, nullptr, faces));
    const MeshRow& meshRow = SceneMeshRow();
    EXPECT_EQ(tellings, meshRow.CountsFirst() ? 2 : 1);
    EXPECT_EQ(rewinds, tellings - 1);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments.front(), meshRow.firstComments);
    const std::string mesh = state.Scene().substr(head.size());
    EXPECT_EQ(Occurrences(mesh, row.opening), 1U) << mesh;
  }
}

}  // namespace
