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
    state.UseInput("");
    state.OpenScene(row.type);
    state.file.ObjStat = "ON";
    const std::string head = state.Scene();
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

}  // namespace
