// The constructions' meshes as one mesh2 block (POV 3.7): counts, indices, faces, normals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "construct/construct.h"
#include "construct/coordfile.h"
#include "odlib/mesh_writer.h"
#include "odlib/numfmt.h"
#include "support/harness.h"
#include "support/mesh2_block.h"

namespace {

// A construction run in process with --pov 3.7 (or as given): an open scene file with an
// object started, the coordinate file `coords`, and the typed answers after the file name.
struct Mesh2Run {
  StateFixture state;
  // The scene text up to the started object. It is taken once setup is done, so that Mesh can cut
  // it off and return just what the construction wrote.
  std::string head;

  // The order matters: the coordinate file is written before the input that names it, and the
  // input starts with the path because a construction asks for the file name first. The answers
  // follow one to a line, so they must match the construction's questions in number and order.
  Mesh2Run(const std::string& coords, const std::string& answers, const std::string& format = "POV",
           const std::string& level = "3.7") {
    std::string path = state.Dir().File("coords.txt");
    WriteFile(path, coords);
    state.UseInput(path + "\n" + answers);
    // Only POV with level 3.7 opens the scene as "POV 3.7"; other pairs open under the plain
    // format name. PovLevel is set in either case, which lets a DKB file carry level 3.7 and still
    // be tested for its triangle form.
    state.OpenScene(format == "POV" && level == "3.7" ? "POV 3.7" : format);
    state.file.PovLevel = level;
    state.file.ObjStat = "ON";
    head = state.Scene();
  }
  std::string Mesh() { return state.Scene().substr(head.size()); }
};

// Six profile points of height and distance from the axis, the first at distance 0. They give five
// bands: one that narrows to the axis and four ordinary ones. The comment line between them must
// not count as a point.
const std::string kVase = "-2 0\n/* base */\n-2 1\n-1 1.5\n0 0.8\n1 0.6\n2 1.2\n";
const std::string kSquare = "0 0\n1 0\n1 1\n0 1\n";

// One construction with its input and the size of mesh it must give. The operation takes no
// arguments, so everything it needs has to be set up by a Mesh2Run that is alive when it is
// called.
struct Case {
  std::string what;
  void (*operation)();
  std::string coords, answers;
  long points, faces;  // the counts the construction's structure gives
  bool normals = false;
};

// Sweep answers are angle, steps and smoothness. In the repeated-point case 90 degrees in 3 steps
// is an open turn, so a ring has 4 points: 1 for the first axis point, 3 for the second, 3 * 4 for
// the rest. Its faces are 3 at the axis and 2 * 3 in the last band. The profile that begins at
// distance -1 counts like one beginning on the axis: one point plus a ring of two, and a single
// face.
std::vector<Case> Cases() {
  return {
      // An axis band of 16 faces and four ordinary bands of 32; 1 + 5 * 16 points, the full
      // turn's rings closing on their first points; smooth, the point on the axis is one for
      // each of its 16 faces.
      {"sweep flat, from the axis", ConstSweep, kVase, "360\n16\n0\nk", 81, 144},
      {"sweep smooth, from the axis", ConstSweep, kVase, "360\n16\n1\nk", 96, 144, true},
      // Both points on the axis, and two equal points: no face between them. The first point
      // on the axis is a corner of no face, the second of three.
      {"sweep along the axis and over a repeated point", ConstSweep, "0 0\n1 0\n2 1\n2 1\n3 2\n",
       "90\n3\n1\nk", 1 + 3 + 3 * 4, 3 + 6, true},
      {"sweep from a negative distance", ConstSweep, "3 -1\n5 2\n", "60\n1\n0\nk", 3, 1},
      {"fan around the first node, closed", ConstPoly, kSquare, "y\nn\n5\ny\nk", 4, 3},
      {"fan around the centre, closed", ConstPoly, kSquare, "n\nn\n5\ny\nk", 5, 4},
      // The open fan would leave a third uncovered: the outline's own triangle instead.
      {"fan around the centre of a 3D outline, open", ConstPoly, "0 0 1\n/* c */\n1 0 2\n1 1 3\n",
       "n\ny\nn\nk", 3, 1},
      {"fan around the centre of a 3D outline, open, ending where it began", ConstPoly,
       "0 0 1\n/* c */\n1 0 2\n1 1 3\n0 0 1\n", "n\ny\nn\nk", 5, 3},
      {"fan of two outline nodes, closed", ConstPoly, "0 0\n1 0\n2 5\n", "y\nn\n0\ny\nk", 3, 2},
      {"extrusion 2D, closed", ConstExt, kSquare, "n\n1\n0\ny\n", 8, 8},
      {"extrusion 3D, open", ConstExt, "0 0 2\n1 0 2\n1 1 3\n", "y\n-2\nn\n", 6, 4},
  };
}

TEST(Mesh2, CountsIndicesAndFacesOfEveryConstruction) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Mesh2Run run(c.coords, c.answers);
    c.operation();
    Mesh2 mesh;
    // An empty string means the text was read without a fault. This has to be an ASSERT, since the
    // counts below mean nothing for a block that could not be read.
    ASSERT_EQ(ReadMesh2(run.Mesh(), &mesh), "") << run.Mesh();
    EXPECT_EQ(StructureFault(mesh), "") << run.Mesh();
    EXPECT_EQ(mesh.pointCount, c.points);
    EXPECT_EQ(mesh.faceCount, c.faces);
    // A flat mesh must have no normal list at all, not an empty one: the count is expected to be
    // negative there, and zero would already fail.
    EXPECT_EQ(mesh.normalCount >= 0, c.normals);
    EXPECT_FALSE(run.state.file.in);
  }
}

// Checks the checker itself: a sound block of three points and one face is spoilt in one place per
// row, so that a passing structure check in the other tests carries weight.
TEST(Mesh2, TheStructureCheckFindsWhatIsWrong) {
  const std::string good =
      "\tmesh2 {\n\t  vertex_vectors { 3,\n<0,0,0><1,0,0><0,1,0>\n\t  }\n"
      "\t  face_indices { 1,\n<0,1,2>\n\t  }\n\t}\n";
  struct Row {
    std::string from, to, readFault, fault;
  };
  // Faults fall into two stages. Broken layout is reported by ReadMesh2 and ends the row; a wrong
  // count or index still reads well and is left to StructureFault. With three points the highest
  // index is 2, hence the fault for 3. Equal points differ from a repeated index: turning <0,1,0>
  // into <1,0,0> leaves the face 0 1 2 with distinct indices, but points 1 and 2 then coincide.
  const Row rows[] = {
      {"", "", "", ""},
      {"vertex_vectors { 3", "vertex_vectors { 4", "", "point count"},
      {"face_indices { 1", "face_indices { 2", "", "face count"},
      {"<0,1,2>", "<0,1,3>", "", "index 3 out of range"},
      {"<0,1,2>", "<0,1,1>", "", "a face names a point twice"},
      {"<0,1,0>\n\t", "<1,0,0>\n\t", "", "a face has equal points"},
      {"\t}\n", "\t", "the block is not closed", ""},
      {"<0,1,0>\n", "<0,1,0>\n\n", "vertex_vectors: a line of fewer than eight entries before ",
       ""},
      {"<0,0,0><1,0,0>", "<0,0,0> <1,0,0>", "vertex_vectors: entry  <1,0,0><0,1,0>", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.readFault + row.fault);
    std::string text = good;
    // The first row has nothing to replace and keeps the good block. If a pattern no longer occurs
    // in the block, rfind gives npos and replace throws, so an outdated row fails instead of
    // testing the unspoilt text.
    if (!row.from.empty()) text.replace(text.rfind(row.from), row.from.size(), row.to);
    Mesh2 mesh;
    ASSERT_EQ(ReadMesh2(text, &mesh), row.readFault);
    if (row.readFault.empty()) {
      EXPECT_EQ(StructureFault(mesh), row.fault);
    }
  }
}

// Pins the exact text, including point order, face winding and comment lines, which the counts and
// the structure check would not notice changing.
TEST(Mesh2, ConstructionsToTheByte) {
  struct Row {
    std::string what;
    void (*operation)();
    std::string coords, answers, mesh;
  };
  // The indices follow from the point order. An extrusion writes two points per node, so node i
  // owns 2i and 2i+1, and the closing faces <6,0,7><1,0,7> join node 3 to node 0. A fan around the
  // centre puts the centre at 0 and the nodes from 1, closing with <0,1,4>. A sweep of 270 degrees
  // in 2 steps has 3 points a ring, 1 + 3 + 3 = 7, where the full turn needs 2 a ring, 1 + 2 + 2 =
  // 5. Small values such as 0.000003 at the half turn depend on how the angle is computed, so
  // changing that changes these bytes.
  std::vector<Row> rows = {
      {"a fan with its comment lines before the block", ConstPoly,
       "/* floor 10% */\n0 0\n2 0\n/* far */\n2 1.5\n0.125 -1\n", "y\nn\n-0.5\ny\nk",
       "/* floor 10% */\n/* far */\n"
       "\tmesh2 {\n"
       "\t  vertex_vectors { 4,\n<0,0,-0.5><2,0,-0.5><2,1.5,-0.5><0.125,-1,-0.5>\n"
       "\t  }\n"
       "\t  face_indices { 3,\n<0,1,2><0,2,3><0,1,3>\n\t  }\n"
       "\t}\n"},
      {"a fan around the centre", ConstPoly, "0 0\n/* far */\n2 0\n2 1\n0 1\n", "n\nn\n5\ny\nk",
       "/* far */\n"
       "\tmesh2 {\n"
       "\t  vertex_vectors { 5,\n<1,0.5,5><0,0,5><2,0,5><2,1,5><0,1,5>\n\t  }\n"
       "\t  face_indices { 4,\n<0,1,2><0,2,3><0,3,4><0,1,4>\n\t  }\n"
       "\t}\n"},
      {"an extrusion", ConstExt, "/* base */\n0 0\n2 0\n2 1.5\n/* far */\n0 1.5\n",
       "n\n1\n-0.5\ny\n",
       "/* base */\n/* far */\n"
       "\tmesh2 {\n"
       "\t  vertex_vectors { 8,\n<0,0,1><0,0,-0.5><2,0,1><2,0,-0.5><2,1.5,1><2,1.5,-0.5>"
       "<0,1.5,1><0,1.5,-0.5>\n\t  }\n"
       "\t  face_indices { 8,\n<0,2,1><3,2,1><2,4,3><5,4,3><4,6,5><7,6,5><6,0,7><1,0,7>\n"
       "\t  }\n"
       "\t}\n"},
      // A full turn: the last edge's faces take the first edge's points.
      {"a sweep from the axis, its faces in the triangles' vertex order", ConstSweep,
       "0 0\n1 1\n2 2\n", "360\n2\n0\nk",
       "\tmesh2 {\n"
       "\t  vertex_vectors { 5,\n"
       "<0,0,0><1,1,0><-1,1,0.000003><2,2,0><-2,2,0.000005>\n"
       "\t  }\n"
       "\t  face_indices { 6,\n<0,1,2><0,2,1><2,1,4><1,4,3><1,2,3><2,3,4>\n\t  }\n"
       "\t}\n"},
      {"a sweep of less than a full turn", ConstSweep, "0 0\n1 1\n2 2\n", "270\n2\n0\nk",
       "\tmesh2 {\n"
       "\t  vertex_vectors { 7,\n"
       "<0,0,0><1,1,0><-0.707105,1,0.707108><-0.000004,1,-1><2,2,0><-1.414211,2,1.414216>"
       "<-0.000008,2,-2>\n"
       "\t  }\n"
       "\t  face_indices { 6,\n<0,1,2><0,2,3><2,1,5><1,5,4><3,2,6><2,6,5>\n\t  }\n"
       "\t}\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Mesh2Run run(row.coords, row.answers);
    row.operation();
    EXPECT_EQ(run.Mesh(), row.mesh);
  }
}

TEST(Mesh2, TheLayoutCheckFindsWhatIsWrong) {
  // One full line of entries. The rows add to it, before or after, to place a short, overlong,
  // empty or malformed line.
  const std::string eight = "<0,0,0><1,0,0><2,0,0><3,0,0><4,0,0><5,0,0><6,0,0><7,0,0>\n";
  struct Row {
    std::string entries, fault;
  };
  // A short line is allowed only at the end of a list, so the ninth entry passes after the full
  // line and fails before it. The second row holds ten entries under a stated count of nine and
  // still reads without fault, because comparing counts is not the reader's part.
  const Row rows[] = {{eight + "<8,0,0>\n", ""},
                      {eight + "<8,0,0><9,0,0>\n", ""},
                      {"<8,0,0>\n" + eight, "a line of fewer than eight entries"},
                      {"<8,0,0><9,0,0><10,0,0><11,0,0><12,0,0><13,0,0><14,0,0><15,0,0><16,0,0>\n",
                       "a line of 9 entries"},
                      {eight + "<8,0,0>,\n", "entry ,"},
                      {eight + "<8,0>\n", "entry <8,0>"},
                      {eight + "\n", "a line of 0 entries"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    std::string block = "\tmesh2 {\n\t  vertex_vectors { 9,\n" + row.entries +
                        "\t  }\n\t  face_indices { 1,\n<0,1,2>\n\t  }\n\t}\n";
    Mesh2 mesh;
    std::string fault = ReadMesh2(block, &mesh);
    if (row.fault.empty()) {
      EXPECT_EQ(fault, "");
    } else {
      // The rows give just the telling part of the message, so a search is used where the good
      // rows compare the whole string.
      EXPECT_NE(fault.find(row.fault), std::string::npos) << fault;
    }
  }
}

TEST(Mesh2, ASmallMeshStartsNoThread) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Mesh2Run run(c.coords, c.answers);
    // Counted after the scene is open, so that whatever opening it starts is already included and
    // a difference can come only from the construction.
    int before = ThreadCount();
    // Without this, a count of zero before and after would satisfy the comparison below and prove
    // nothing.
    ASSERT_GT(before, 0);
    c.operation();
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_NE(run.Mesh().find("\tmesh2 {\n"), std::string::npos);
  }
}

// A mesh of several MB fills the scene file's buffers, so that its lists are formatted by
// the worker threads in runs: the block is still the one list after the other, in order.
TEST(Mesh2, ALargeFanFormattedByTheWorkersKeepsItsOrder) {
  // Large enough to bring the text past the 4 MiB asserted below; with fewer nodes the test could
  // pass without the workers having formatted anything.
  const long nodes = 300000;
  std::string coords;
  std::vector<std::string> points;
  for (long i = 0; i < nodes; ++i) {
    // Whole numbers, with the second running from -3 to 3, have the same text in the input and in
    // the mesh. The expected entries can thus be joined from strings without using the formatter
    // under test.
    std::string x = std::to_string(i), y = std::to_string(i % 7 - 3);
    coords += x + " " + y + "\n";
    points.push_back("<" + x + "," + y + ",5>");
  }
  std::vector<std::string> faces;
  // The open fan has no closing face, so n nodes give n - 2 faces, 299998 here, the last being
  // <0,299998,299999>.
  for (long i = 1; i + 1 < nodes; ++i) {
    faces.push_back("<0," + std::to_string(i) + "," + std::to_string(i + 1) + ">");
  }
  Mesh2Run run(coords, "y\nn\n5\nn\nk");
  int before = ThreadCount();
  ConstPoly();
  EXPECT_GT(ThreadCount(), before + 1);  // the writer and the workers, while the file is open
  std::string mesh = run.Mesh();
  ASSERT_GT(mesh.size(), 4u << 20);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, several MB each, on a
  // failure; the first 400 characters are shown instead.
  EXPECT_TRUE(mesh == "\tmesh2 {\n" + Mesh2ListText("vertex_vectors", points) +
                          Mesh2ListText("face_indices", faces) + "\t}\n")
      << mesh.substr(0, 400);
}

// The counting reading checks the numbers it does not convert: a number beyond a double's
// range stops the construction there, with only the comment lines before it written.
TEST(Mesh2, ANumberBeyondADoubleStopsTheConstructionBeforeTheBlock) {
  // The largest double is about 1.8e308, so 309 nines exceed it through digits alone, without an
  // exponent. With 308 nines the number would still fit.
  std::string digits(309, '9');
  struct Row {
    std::string what;
    void (*operation)();
    std::string coords, answers;
    long line;
    std::string bad;
  };
  const Row rows[] = {
      {"fan around the first node", ConstPoly, "0 0\n1 0\n/* c */\n1 1\n-1e400 1\n0 1\n",
       "y\nn\n0\nn\nk", 5, "-1e400"},
      {"extrusion 2D, 309 digits", ConstExt, "0 0\n/* c */\n1 0\n" + digits + " 1\n0 1\n",
       "n\n1\n0\nn\n", 4, digits},
      {"extrusion 3D, a z", ConstExt, "0 0 0\n/* c */\n1 0 0\n1 1 1e999\n", "y\n-1\nn\n", 4,
       "1e999"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Mesh2Run run(row.coords, row.answers);
    try {
      row.operation();
      // Reached only when the construction returns normally; without it a missing exception would
      // be reported merely as a difference in the text.
      ADD_FAILURE() << "not stopped: " << run.Mesh();
    } catch (const CoordNumberNotFinite& bad) {
      EXPECT_EQ(bad.line, row.line);
      EXPECT_EQ(bad.text, row.bad);
    }
    // The comment line stands before the bad number in each row, so it has been written by then,
    // while no opening of a block may follow it.
    EXPECT_EQ(run.Mesh(), "/* c */\n");
  }
}

TEST(Mesh2, ACommentLineThatLeavesItsCommentOpenBecomesALineComment) {
  Mesh2Run run(
      "/* closed */\n/* open\n/* nested /* one */\n/* then */ text\n/**/\n/* crlf */\r\n0 0\n"
      "1 0\n1 1\n/* last, no line end",
      "y\nn\n0\nn\nk");
  ConstPoly();
  std::string mesh = run.Mesh();
  EXPECT_EQ(mesh.substr(0, mesh.find("\tmesh2")),
            "/* closed */\n// open\n// nested /* one */\n// then */ text\n/**/\n/* crlf */\r\n"
            "// last, no line end\n");
}

TEST(Mesh2, CompactNumbers) {
  struct Row {
    double value;
    const char* text;
  };
  // Values are rounded to six decimals, then trailing zeros and a bare point are dropped:
  // 0.0000006 rounds up to 0.000001, 1e-7 down to 0. A negative value that rounds to zero loses
  // its sign too, so -4e-7 gives 0 and not -0. Large values are written out in full, without an
  // exponent.
  const Row rows[] = {{0, "0"},
                      {-0.0, "0"},
                      {1, "1"},
                      {-2.5, "-2.5"},
                      {0.1234564, "0.123456"},
                      {1e-7, "0"},
                      {-4e-7, "0"},
                      {123456.75, "123456.75"},
                      {1e20, "100000000000000000000"},
                      {0.0000006, "0.000001"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string out;
    AppendCompact6(out, row.value);
    EXPECT_EQ(out, row.text);
  }
}

// A fan's points are written from the tokens of its file when they are plain decimals, and
// converted and formatted otherwise: either way each point is the text of the values the
// file's numbers convert to.
TEST(Mesh2, CoordinateTokensGiveTheTextsOfTheirValues) {
  // Chosen to fall on both sides of what counts as a plain decimal: signs, negative zeros, leading
  // zeros, missing digits beside the point, exponents, more than nine whole digits or six
  // decimals, a carriage return, a comma with a tab, and tokens that hold no number. Lines with
  // one number or none are included, and each line, even the empty one, must still give a point.
  std::vector<std::string> lines = {"+5 -0",
                                    "-0.000 007.50",
                                    ".5 -.5",
                                    "5. 0",
                                    "000 -000.000",
                                    "123456789.123456 -999999999.999999",
                                    "1234567890 1.1234567",
                                    "-1.0000004 1e3",
                                    "5.5\r",
                                    "2,\t3",
                                    "7",
                                    "",
                                    "- +",
                                    ". -.",
                                    "12abc 0x10",
                                    "1.5 2.5 3.5",
                                    "0.000001 -0.000001",
                                    "999999999 -1"};
  // A fixed seed repeats the same lines on each run with the same C library, so that a failure can
  // be reproduced.
  std::srand(7);
  auto digits = [](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + std::rand() % 10);
    return d;
  };
  // Each token has 0 to 11 whole digits and, three times in four, a point with 0 to 8 decimals.
  // Zero digits are possible on both sides, so empty tokens, lone signs and lone points turn up as
  // well.
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    for (int k = 0; k < 2; ++k) {
      const char* signs[] = {"", "-", "+"};
      if (k != 0) line.push_back(' ');
      line.append(signs[std::rand() % 3]);
      line.append(digits(std::rand() % 12));
      if (std::rand() % 4 != 0) line.append(".").append(digits(std::rand() % 9));
    }
    lines.push_back(line);
  }
  std::string coords;
  std::vector<std::string> points;
  for (const std::string& line : lines) {
    coords += line + "\n";
    double v[2];
    // The expected text goes the long way, through conversion to doubles and formatting, so any
    // shortcut taken on the tokens has to agree with it.
    SplitNumbers(line.c_str(), v, 2);
    points.push_back(Mesh2PointText(v[0], v[1], 5));
  }
  Mesh2Run run(coords, "y\nn\n5\nn\nk");
  ConstPoly();
  // Ends just after the name of the face list, so the whole point list is compared and the faces
  // are left to the other tests.
  std::string expected =
      "\tmesh2 {\n" + Mesh2ListText("vertex_vectors", points) + "\t  face_indices ";
  EXPECT_EQ(run.Mesh().substr(0, expected.size()), expected);
}

// The normal of a cone's surface at a point of it, the cone rising from radius r0 at height 0
// to radius r1 at height 1.
Vec ConeNormal(const Vec& p, double r0, double r1) {
  double theta = std::atan2(p.z, p.x);
  // The profile runs along (r1 - r0, 1) in radius and height, and (1, r0 - r1) is perpendicular to
  // it and points away from the axis. For radii 2 and 1.5 that is (1, 0.5), or about (0.894,
  // 0.447) once divided by its length.
  double nr = 1, nh = r0 - r1, length = std::hypot(nr, nh);
  return {std::cos(theta) * nr / length, nh / length, std::sin(theta) * nr / length};
}

TEST(Mesh2, ASmoothConeCarriesTheNormalsOfItsSurface) {
  // Radius 2 at height 0 to 0.5 at height 3, in four collinear points; and the same profile
  // read from the top down, whose normals must stay on the outer side as well.
  for (std::string profile : {"0 2\n1 1.5\n2 1\n3 0.5\n", "3 0.5\n2 1\n1 1.5\n0 2\n"}) {
    SCOPED_TRACE(profile);
    Mesh2Run run(profile, "270\n12\n1\nk");
    ConstSweep();
    Mesh2 mesh;
    ASSERT_EQ(ReadMesh2(run.Mesh(), &mesh), "") << run.Mesh();
    ASSERT_EQ(StructureFault(mesh), "");
    // Four profile points, each with 13 positions around the axis: 270 degrees in 12 steps does
    // not close on itself, so the last ray needs points of its own.
    ASSERT_EQ(mesh.normals.size(), 4u * 13u);
    for (size_t i = 0; i < mesh.points.size(); ++i) {
      // The radius shrinks by 0.5 for each unit of height along the whole profile, so the radii 2
      // and 1.5 one unit apart describe the slope everywhere. Only the direction around the axis
      // changes from point to point.
      Vec want = ConeNormal(mesh.points[i], 2, 2 - 0.5);
      const Vec& got = mesh.normals[i];
      double dot = want.x * got.x + want.y * got.y + want.z * got.z;
      // For unit vectors 0.999 allows about 2.6 degrees of difference. A normal on the inner side
      // would give a value near -1, which is what the reversed profile would show if orientation
      // followed the reading order.
      EXPECT_GT(dot, 0.999) << "point " << i;
    }
  }
}

TEST(Mesh2, TheTriangleFormsStayAsTheyWere) {
  // DKB files and POV 1.0 files: the same bytes whatever the POV level.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    for (std::string format : {"DKB", "POV"}) {
      Mesh2Run plain(c.coords, c.answers, format, "1.0");
      c.operation();
      std::string expected = plain.Mesh();
      // Only DKB is run again at level 3.7, because for POV that level selects the mesh2 block,
      // which the other tests cover.
      if (format == "DKB") {
        Mesh2Run level(c.coords, c.answers, format, "3.7");
        c.operation();
        EXPECT_EQ(level.Mesh(), expected);
      }
      EXPECT_EQ(expected.find("mesh2"), std::string::npos);
      // Without its first letter the word matches both spellings, Triangle and triangle, and the
      // smooth forms too. It shows that the mesh was written as triangles and not merely left out.
      EXPECT_NE(expected.find("riangle"), std::string::npos);
    }
  }
}

TEST(Mesh2, ABlockCutShortByAnExceptionEndsAtOnceWithItsTrueCounts) {
  // A type of its own, so that EXPECT_THROW is satisfied only by the exception thrown in the
  // telling and by no other error from the writer.
  struct Cut {};
  // A telling of `n` points (or faces 0 1 2), then the cut when `cut` is set.
  auto points = [](int n, bool cut) {
    return [n, cut](mesh2::List& list) {
      for (int i = 0; i < n; ++i) list.Vector(i, 0, 1);
      if (cut) throw Cut{};
    };
  };
  auto faces = [](int n, bool cut) {
    return [n, cut](mesh2::List& list) {
      for (int i = 0; i < n; ++i) list.Indices(0, 1, 2);
      if (cut) throw Cut{};
    };
  };
  struct Row {
    std::string what;
    std::vector<mesh2::ListPlan> lists;
    std::string block;
  };
  // A mesh with normals also ends with this list, although it is not among the planned lists of a
  // row; after a cut it holds a single zero entry.
  const std::string noNormals = "\t  normal_indices { 1,\n<0,0,0>\n\t  }\n";
  // A cut list keeps the entries it was told and its count is corrected in the room of the planned
  // one, padded on the left: 2 of 1000 faces reads "{    2,". A list without entries gets one of
  // zeros and the count 1. Lists not yet begun when the cut came are never told: in the third row
  // the normals and faces planned as 12 and 20 are written with a count of 1 and no padding.
  std::vector<Row> rows = {
      {"in the points",
       {{"vertex_vectors", 3, true, points(1, true)}, {"face_indices", 2, false, faces(0, false)}},
       "\tmesh2 {\n\t  vertex_vectors { 1,\n<0,0,1>\n\t  }\n"
       "\t  face_indices { 1,\n<0,0,0>\n\t  }\n\t}\n"},
      {"before the first point",
       {{"vertex_vectors", 30, true, points(0, true)}, {"face_indices", 2, false, faces(0, false)}},
       "\tmesh2 {\n\t  vertex_vectors {  1,\n<0,0,0>\n\t  }\n"
       "\t  face_indices { 1,\n<0,0,0>\n\t  }\n\t}\n"},
      {"in the points of a smooth mesh",
       {{"vertex_vectors", 12, true, points(2, true)},
        {"normal_vectors", 12, true, points(12, false)},
        {"face_indices", 20, false, faces(20, false)}},
       "\tmesh2 {\n\t  vertex_vectors {  2,\n<0,0,1><1,0,1>\n\t  }\n"
       "\t  normal_vectors { 1,\n<0,0,0>\n\t  }\n\t  face_indices { 1,\n<0,0,0>\n\t  }\n" +
           noNormals + "\t}\n"},
      {"in the normals",
       {{"vertex_vectors", 2, true, points(2, false)},
        {"normal_vectors", 2, true, points(1, true)},
        {"face_indices", 1000, false, faces(0, false)}},
       "\tmesh2 {\n\t  vertex_vectors { 2,\n<0,0,1><1,0,1>\n\t  }\n"
       "\t  normal_vectors { 1,\n<0,0,1>\n\t  }\n\t  face_indices { 1,\n<0,0,0>\n\t  }\n" +
           noNormals + "\t}\n"},
      {"in the faces",
       {{"vertex_vectors", 3, true, points(3, false)},
        {"face_indices", 1000, false, faces(2, true)}},
       "\tmesh2 {\n\t  vertex_vectors { 3,\n<0,0,1><1,0,1><2,0,1>\n\t  }\n"
       "\t  face_indices {    2,\n<0,1,2><0,1,2>\n\t  }\n\t}\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StateFixture state;
    state.OpenScene("POV 3.7");
    std::string head = state.Scene();
    // The lists are passed in braces, whose length is fixed where the call is written, so two and
    // three lists need separate calls. The exception must still reach the caller after the block
    // has been ended.
    if (row.lists.size() == 2) {
      EXPECT_THROW(mesh2::WriteBlock({row.lists[0], row.lists[1]}), Cut);
    } else {
      EXPECT_THROW(mesh2::WriteBlock({row.lists[0], row.lists[1], row.lists[2]}), Cut);
    }
    EXPECT_EQ(state.Scene().substr(head.size()), row.block);
  }
}

TEST(Mesh2, EntriesPastTheCountAreDroppedAndAShortListFilledUp) {
  StateFixture state;
  state.OpenScene("POV 3.7");
  std::string head = state.Scene();
  // Without an exception the planned count holds, unlike in a cut block: of two points told for a
  // count of 1 the second is dropped, and one face told for a count of 2 is followed by a zero
  // entry. The count already written at the head of the list thus stays true.
  mesh2::WriteBlock({{"vertex_vectors", 1, true,
                      [](mesh2::List& list) {
                        list.Vector(1, 2, 3);
                        list.Vector(4, 5, 6);
                      }},
                     {"face_indices", 2, false, [](mesh2::List& list) { list.Indices(0, 0, 0); }}});
  EXPECT_EQ(state.Scene().substr(head.size()),
            "\tmesh2 {\n\t  vertex_vectors { 1,\n<1,2,3>\n\t  }\n"
            "\t  face_indices { 2,\n<0,0,0><0,0,0>\n\t  }\n\t}\n");
}

TEST(Mesh2, AConstructionWithNoFaceWritesOnlyItsCommentLines) {
  struct Row {
    std::string what;
    void (*operation)();
    std::string answers;
  };
  // Each row removes the surface in another way: no steps, no angle, two equal depths, or a depth
  // of 0. The points themselves are sound, so it is the answers that must keep the block from
  // being opened.
  const Row rows[] = {
      {"sweep of no segment", ConstSweep, "360\n0\n1\nk"},
      {"sweep of no angle", ConstSweep, "0\n8\n0\nk"},
      {"extrusion 2D of no depth", ConstExt, "n\n1\n1\ny\n"},
      {"extrusion 3D of no depth", ConstExt, "y\n0\ny\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Mesh2Run run("/* one */\n0 1\n1 1\n", row.answers);
    row.operation();
    EXPECT_EQ(run.Mesh(), "/* one */\n");
  }
  // Along the axis only: two points on it.
  Mesh2Run axis("/* one */\n0 0\n1 0\n", "360\n8\n1\nk");
  ConstSweep();
  EXPECT_EQ(axis.Mesh(), "/* one */\n");
}

}  // namespace
