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

// A flat block whose points are told in runs has its counts whatever the runs tell: a run
// past the count is cut, a block told short filled up with origins; its leading point comes
// first; its entries lie eight a line whichever run makes which; a run hands its points as
// values or as texts.
TEST(MeshRows, AFlatBlockToldInRunsHoldsItsCountsEightEntriesALine) {
  struct Row {
    std::string name;
    bool leading;
    long points;
    std::vector<long> runs;
    std::string vertices;  // the vertex list's entries
  };
  const std::vector<Row> rows = {
      {"one run", false, 3, {3}, "<0,0.5,-0.25><1,0.5,-0.25><2,0.5,-0.25>\n"},
      {"leading point", true, 3, {1, 1}, "<9,8,7><0,0.5,-0.25><0,0.5,-0.25>\n"},
      {"runs across a line end",
       false,
       10,
       {5, 5},
       "<0,0.5,-0.25><1,0.5,-0.25><2,0.5,-0.25><3,0.5,-0.25><4,0.5,-0.25><0,0.5,-0.25>"
       "<1,0.5,-0.25><2,0.5,-0.25>\n<3,0.5,-0.25><4,0.5,-0.25>\n"},
      {"a run past the count", true, 4, {2, 3}, "<9,8,7><0,0.5,-0.25><1,0.5,-0.25><0,0.5,-0.25>\n"},
      {"told short", false, 4, {2}, "<0,0.5,-0.25><1,0.5,-0.25><0,0,0><0,0,0>\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StateFixture state;
    const std::string head = OpenWithObject(state, "POV 3.7");
    const MeshCounts counts{row.points, row.points - 2};
    const MeshPoint leading{9, 8, 7};
    FacesOfCounts faces = [](const MeshCounts&) -> FaceRule {
      return [](long k, long* abc) {
        abc[0] = 0;
        abc[1] = k + 1;
        abc[2] = k + 2;
      };
    };
    // The points of a run: x as a value, y and z as texts.
    auto job = [](mesh2::PointSink& sink, long n) {
      using Coordinate = mesh2::EntryText::Coordinate;
      char room[2][kNumberRoom];
      Coordinate xyz[3] = {
          {nullptr, 0, 0}, Coordinate::Compact(0.5, room[0]), Coordinate::Compact(-0.25, room[1])};
      for (long j = 0; j < n; ++j) {
        xyz[0].value = static_cast<double>(j);
        sink.Point(xyz);
      }
    };
    WriteFlatBlock(counts, row.leading ? &leading : nullptr, faces,
                   [&](mesh2::BlockPoints& points) {
                     for (long size : row.runs) points.Run(size, job);
                   });
    std::string faceEntries;
    for (long k = 0; k < counts.faces; ++k) {
      faceEntries += "<0," + std::to_string(k + 1) + "," + std::to_string(k + 2) + ">";
    }
    EXPECT_EQ(state.Scene().substr(head.size()),
              "\tmesh2 {\n\t  vertex_vectors { " + std::to_string(row.points) + ",\n" +
                  row.vertices + "\t  }\n\t  face_indices { " + std::to_string(counts.faces) +
                  ",\n" + faceEntries + "\n\t  }\n\t}\n");
  }
}

}  // namespace
