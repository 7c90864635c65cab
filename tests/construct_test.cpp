// The Construct menu's meshes: sweep bands, polygon fans and extrusion walls, to the byte.
#include "construct/construct.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "construct/ring.h"
#include "support/harness.h"
#include "support/texts.h"

namespace {

// The heading box of a construction and its three empty lines.
std::string Heading(const std::string& inner) {
  // `inner` must be 56 characters wide, the count given to Bar, or the right border would not line
  // up. The headings below are padded to that width by hand.
  return "╔" + Bar(56) + "╗\n║" + inner + "║\n╚" + Bar(56) + "╝\n\n\n\n";
}

const std::string kSweepHeading =
    Heading("                Construct Sweep Surface                 ");
const std::string kPolyHeading =
    Heading("               Construct Complex Polygon                ");
const std::string kExtHeading = Heading("                  Construct Extrusion                   ");

// Ends without a blank after "Return", and the screen ends there too: the tests compare it with
// the last characters shown.
constexpr const char* kTooFew =
    "\nError: Coordinate File holds too few nodes\n\nPress Enter to Return";

// One sweep triangle: the keywords of `lang` around the vertex lines.
std::string SweepTri(const std::string& lang, bool smooth, const std::vector<std::string>& lines) {
  // A vertex line of a smooth triangle holds the point and its normal, "<1 0 0>  <0 1 0>", so the
  // same loop serves both kinds. POV closes either kind with a brace, while DKB names the kind
  // again in its end keyword.
  std::string text;
  if (lang == "POV") {
    text = smooth ? "      smooth_triangle {\n" : "      triangle {\n";
  } else {
    text = smooth ? "      Smooth_Triangle\n" : "      Triangle\n";
  }
  for (const std::string& line : lines) text += "        " + line + "\n";
  if (lang == "POV") return text + "      }\n\n";
  return text + (smooth ? "      End_Smooth_Triangle\n\n" : "      End_Triangle\n\n");
}

// One flat triangle as odATri writes it; each vertex is given as its three numbers.
std::string FlatTri(const std::string& lang, const std::string& v1, const std::string& v2,
                    const std::string& v3) {
  // The meshes are compared byte for byte, so the tabs and the blanks before the line ends belong
  // to the expected text. Any `lang` but "DKB" gives the POV form.
  if (lang == "DKB") {
    return "\ttriangle \n\t  < " + v1 + " > \n\t  < " + v2 + " > \n\t  < " + v3 +
           " > \n\tend_triangle \n\n";
  }
  return "\ttriangle \n\t  { < " + v1 + " > \n\t    < " + v2 + " > \n\t    < " + v3 +
         " > \n\t  }      \n\n";
}

// A construction run in process: an open scene file of the given type with an object
// started, the coordinate file `coords`, and the typed answers after the file name.
struct Construction {
  StateFixture state;
  // The scene text as it stood before the operation ran; Mesh cuts off this many bytes.
  std::string head;

  Construction(const std::string& format, const std::string& coords, const std::string& answers) {
    std::string path = state.Dir().File("coords.txt");
    WriteFile(path, coords);
    // The path is the first word each operation reads, so `answers` starts with the reply to the
    // question after the file name.
    state.UseInput(path + "\n" + answers);
    state.OpenScene(format);
    // Set directly instead of going through the menus that start an object.
    state.file.ObjStat = "ON";
    // Must come after OpenScene: what opening writes is then part of `head` and stays out of Mesh.
    head = state.Scene();
  }
  // What the construction added to the scene file.
  std::string Mesh() { return state.Scene().substr(head.size()); }
};

// The band written by `ring` alone into a fresh scene file of the given type.
std::string Band(const std::string& format, int phong, long double arc, int seg, long double h1,
                 long double d1, long double h2, long double d2) {
  // The coordinate file and the answers stay empty because ring is called directly and gets its
  // points as arguments. The fixture only supplies an open scene of the right language.
  Construction run(format, "", "");
  ring(run.state.file.out, SceneLang(), phong, arc, seg, h1, d1, h2, d2);
  return run.Mesh();
}

// The first triangle is new low, old low, new high; the second is old low, new high, old high. The
// cosine of 60 degrees shows as 0.500001, not 0.5, because the angles come out as with pi taken as
// 3.14159, a little short. The two languages differ only in the keywords.
TEST(Sweep, SixtyDegreeBandInEachLanguage) {
  EXPECT_EQ(Band("DKB", 0, 60, 1, 0, 1, 1, 1),
            "      Triangle\n"
            "        <0.500001 0 0.866025>\n"
            "        <1 0 0.000000>\n"
            "        <0.500001 1 0.866025>\n"
            "      End_Triangle\n\n"
            "      Triangle\n"
            "        <1 0 0.000000>\n"
            "        <0.500001 1 0.866025>\n"
            "        <1 1 0.000000>\n"
            "      End_Triangle\n\n");
  EXPECT_EQ(Band("POV", 0, 60, 1, 0, 1, 1, 1),
            "      triangle {\n"
            "        <0.500001 0 0.866025>\n"
            "        <1 0 0.000000>\n"
            "        <0.500001 1 0.866025>\n"
            "      }\n\n"
            "      triangle {\n"
            "        <1 0 0.000000>\n"
            "        <0.500001 1 0.866025>\n"
            "        <1 1 0.000000>\n"
            "      }\n\n");
}

// Pins the digits as well as the shape. Flat ordinary bands print x with six significant digits
// but z with six decimals, so 45 degrees at distance 2 gives 1.41421 and 1.414213. Smooth bands
// and bands touching the axis print both with six significant digits, so the same tiny z reads
// -0.000005 in one and -5.30718e-06 in the other.
TEST(Sweep, WorkedBandsToTheCharacter) {
  struct Row {
    const char* what;
    int phong;
    long double arc;
    int seg;
    // The height (y) and the distance from the axis of each profile point: h1 = 0, d1 = 2 starts
    // at <2 0 0>.
    long double h1, d1, h2, d2;
    // One inner list per triangle, in the order written, holding its three vertex lines; empty
    // when the band must write nothing.
    std::vector<std::vector<std::string>> triangles;
  };
  // With pi as 3.14159 the angles fall slightly short, so the cosine of 120 degrees gives
  // -0.499998 and that of 240 degrees -0.500003 instead of -0.5.
  const std::string at120 = "<-0.499998 0 0.866026>", top120 = "<-0.499998 2 0.866026>";
  const std::string at240 = "<-0.500003 0 -0.866024>", top240 = "<-0.500003 2 -0.866024>";
  // An ordinary band has two triangles per segment, a band with a point on the axis only one: axis
  // point, old rim point, new rim point. A full turn is not snapped back to its start: 2 * 3.14159
  // is 5.30718e-06 below a true turn, and that is the z of the last point. In the smooth rows the
  // axis point's normal is <0 1 0> and the others point straight out from the axis.
  std::vector<Row> rows = {
      {"full turn in three segments, ending short of the start",
       0,
       360,
       3,
       0,
       1,
       2,
       1,
       {{at120, "<1 0 0.000000>", top120},
        {"<1 0 0.000000>", top120, "<1 2 0.000000>"},
        {at240, at120, top240},
        {at120, top240, top120},
        {"<1 0 -0.000005>", at240, "<1 2 -0.000005>"},
        {at240, "<1 2 -0.000005>", top240}}},
      {"axis band, smooth",
       1,
       360,
       3,
       0,
       0,
       2,
       1,
       {{"<0 0 0>  <0 1 0>", "<1 2 0>  <1 0 0>", "<-0.499998 2 0.866026>  <-0.499998 0 0.866026>"},
        {"<0 0 0>  <0 1 0>", "<-0.499998 2 0.866026>  <-0.499998 0 0.866026>",
         "<-0.500003 2 -0.866024>  <-0.500003 0 -0.866024>"},
        {"<0 0 0>  <0 1 0>", "<-0.500003 2 -0.866024>  <-0.500003 0 -0.866024>",
         "<1 2 -5.30718e-06>  <1 0 -5.30718e-06>"}}},
      {"axis band, flat: every corner in the general form",
       0,
       360,
       3,
       0,
       0,
       2,
       1,
       {{"<0 0 0>", "<1 2 0>", "<-0.499998 2 0.866026>"},
        {"<0 0 0>", "<-0.499998 2 0.866026>", "<-0.500003 2 -0.866024>"},
        {"<0 0 0>", "<-0.500003 2 -0.866024>", "<1 2 -5.30718e-06>"}}},
      {"45 degrees",
       0,
       45,
       1,
       0,
       2,
       1,
       2,
       {{"<1.41421 0 1.414213>", "<2 0 0.000000>", "<1.41421 1 1.414213>"},
        {"<2 0 0.000000>", "<1.41421 1 1.414213>", "<2 1 0.000000>"}}},
      {"smooth ordinary band: normals not scaled by the distance",
       1,
       45,
       1,
       0,
       2,
       1,
       2,
       {{"<1.41421 0 1.41421>  <0.707107 0 0.707106>", "<2 0 0>  <1 0 0>",
         "<1.41421 1 1.41421>  <0.707107 0 0.707106>"},
        {"<2 0 0>  <1 0 0>", "<1.41421 1 1.41421>  <0.707107 0 0.707106>", "<2 1 0>  <1 0 0>"}}},
      {"a negative distance lies on the axis at its own height",
       0,
       60,
       1,
       3,
       -1,
       5,
       2,
       {{"<0 3 0>", "<2 5 0>", "<1 5 1.73205>"}}},
      {"both points on the axis", 0, 60, 1, 0, 0, 2, 0, {{"<0 0 0>", "<0 2 0>", "<0 2 0>"}}},
      {"negative rotation sweeps the other way",
       0,
       -60,
       1,
       0,
       1,
       1,
       1,
       // The old angle of the first segment is 0 times a negative step: minus zero.
       {{"<0.500001 0 -0.866025>", "<1 0 -0.000000>", "<0.500001 1 -0.866025>"},
        {"<1 0 -0.000000>", "<0.500001 1 -0.866025>", "<1 1 -0.000000>"}}},
      {"no segments", 0, 360, 0, 0, 1, 2, 1, {}},
      {"fewer than no segments", 1, 360, -4, 0, 1, 2, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (std::string lang : {"DKB", "POV"}) {
      SCOPED_TRACE(lang);
      std::string expected;
      // The same vertex lines serve both languages, as only the keywords around them change;
      // `phong` 0 or 1 picks the flat or smooth keyword.
      for (const auto& triangle : row.triangles) expected += SweepTri(lang, row.phong, triangle);
      EXPECT_EQ(Band(lang, row.phong, row.arc, row.seg, row.h1, row.d1, row.h2, row.d2), expected);
    }
  }
}

// Points (2, 3) and (0, 1) must give the same bytes as (0, 1) and (2, 3), since the one at
// distance 1 is taken first both times. The DKB pair has a point at distance 0, so it covers the
// axis form as well.
TEST(Sweep, ThePointNearerTheAxisComesFirstWhicheverOrderTheFileHolds) {
  for (int phong : {0, 1}) {
    EXPECT_EQ(Band("POV", phong, 90, 4, 2, 3, 0, 1), Band("POV", phong, 90, 4, 0, 1, 2, 3));
    EXPECT_EQ(Band("DKB", phong, 200, 3, 1, 0, 4, 2), Band("DKB", phong, 200, 3, 4, 2, 1, 0));
  }
  // Equal distances: the earlier point stays first.
  EXPECT_NE(Band("POV", 0, 90, 1, 0, 1, 2, 1), Band("POV", 0, 90, 1, 2, 1, 0, 1));
}

// Follows one sweep from the file name to the closing key. The refused "1.5" repeats only the
// segments question, and the "k" answers the completion message.
TEST(Sweep, ADialogueFromFileToCompletion) {
  Construction run("DKB", "/* cup 10% */\n0 1\n/* rim */\n1,1\n2 0.5\n/* end */\n",
                   "60\n1.5\n1\n0\nkz");
  ConstSweep();
  // The "z" left in the input shows that the operation took exactly one key at its end.
  EXPECT_EQ(GetKey(), 'z');
  EXPECT_EQ(run.state.Screen(),
            "\f" + kSweepHeading + "\nEnter Coordinate File Name Total Rotation (0-360) " +
                "Number of Segments     \nError: \"1.5\" is not a number\nNumber of Segments     " +
                "Smooth Triangles (1=yes 0-no) " +
                "\nSweep Surface Complete - Press Enter to Return: ");
  // A band needs two points, so both the first comment and the one between points 1 and 2 come
  // before the first band, and the last comment follows the second. The "%" in "cup 10%" must come
  // through as plain text. "1,1" reads as two numbers.
  EXPECT_EQ(run.Mesh(), "/* cup 10% */\n/* rim */\n" + Band("DKB", 0, 60, 1, 0, 1, 1, 1) +
                            Band("DKB", 0, 60, 1, 1, 1, 2, 0.5L) + "/* end */\n");
  // The coordinate file must be closed again when the operation returns.
  EXPECT_FALSE(run.state.file.in);
}

// The L suffixes matter: 0.1 without one would be rounded to double before ring receives it, and
// would no longer be the value a long double read gives. The three answers stand on one line, and
// the last 1 asks for smooth triangles.
TEST(Sweep, ProfilePointsAreReadInLongDoublePrecision) {
  Construction run("POV", "0 0.1\n1 0.3\n", "60 1 1\nk");
  ConstSweep();
  EXPECT_EQ(run.Mesh(), Band("POV", 1, 60, 1, 0, 0.1L, 1, 0.3L));
}

// The fixture opens no scene, so each operation must stop at its first check. The "k" answers the
// message, and the "z" still being there shows that no file name was asked for.
TEST(Construct, EachOperationRefusesWithoutAnObjectAndWithoutAFile) {
  for (void (*operation)() : {ConstSweep, ConstPoly, ConstExt}) {
    StateFixture state;
    state.UseInput("kz");
    operation();
    EXPECT_EQ(GetKey(), 'z');
    EXPECT_NE(state.Screen().find("\nError: Scene File has not been opened\n\nPress Enter to "
                                  "Return "),
              std::string::npos);
  }
}

// A missing file must leave the scene untouched and cost the user one key. The operations open the
// file at different points of their dialogue, which is why the rows carry different answers.
TEST(Construct, AFileThatCannotBeOpenedEndsTheOperation) {
  struct Row {
    void (*operation)();
    std::string heading;
    std::string answers;  // typed before the file is opened
  };
  // ConstPoly asks about the common node before it opens the file, so it has a row for each reply,
  // one for each fan. The other two open the file right after its name.
  std::vector<Row> rows = {{ConstSweep, kSweepHeading, ""},
                           {ConstPoly, kPolyHeading, "n\n"},
                           {ConstPoly, kPolyHeading, "y\n"},
                           {ConstExt, kExtHeading, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.heading + row.answers);
    StateFixture state;
    state.OpenScene("POV");
    state.file.ObjStat = "ON";
    std::string head = state.Scene();
    std::string missing = state.Dir().File("none.txt");
    state.UseInput(missing + "\n" + row.answers + "kz");
    row.operation();
    EXPECT_EQ(GetKey(), 'z');
    std::string question =
        row.answers.empty() ? "" : "Is 1st File Entry the Common Polygon Node (y/n) ";
    // Compares the whole screen, so a further question asked after the failed open would show up
    // here.
    EXPECT_EQ(state.Screen(), "\f" + row.heading + "\nEnter Coordinate File Name " + question +
                                  "\nError Opening " + missing + " \n\nPress Enter to Return");
    EXPECT_EQ(state.Scene(), head);
    // The name typed stays in FileIn even though the open failed.
    EXPECT_EQ(state.file.FileIn, missing);
  }
}

// Here the file opens but holds too little for one triangle or wall. The full dialogue still runs,
// the comments still reach the scene, and the error takes the place of the completion message.
TEST(Construct, AFileWithTooFewNodesCopiesItsCommentsAndTellsTheUser) {
  struct Row {
    const char* what;
    void (*operation)();
    std::string answers;
    std::string coords;
    // The comment lines expected in the scene, with the line end missing where the file's last
    // line has none.
    std::string copied;
  };
  // What counts as too few differs: a sweep with one point and a fan with nothing but its common
  // node are refused, while an extrusion is refused here only without a node. WallsOfEachOutline
  // shows one node passing without the message.
  std::vector<Row> rows = {
      {"sweep, empty file", ConstSweep, "360\n4\n0\n", "", ""},
      {"sweep, only comments", ConstSweep, "360\n4\n0\n", "/* a */\n/* b */", "/* a */\n/* b */"},
      {"sweep, one point", ConstSweep, "360\n4\n1\n", "/* a */\n0 1\n/* b */\n",
       "/* a */\n/* b */\n"},
      {"sweep, one point without line end", ConstSweep, "360\n4\n1\n", "0 1", ""},
      {"fan around a node, empty file", ConstPoly, "y\nn\n5\ny\n", "", ""},
      {"fan around a node, common node only", ConstPoly, "y\ny\ny\n", "/* c */\n1 2 3\n/* d */\n",
       "/* c */\n/* d */\n"},
      {"fan around the centre, empty file", ConstPoly, "n\nn\n5\ny\n", "", ""},
      {"fan around the centre, only comments", ConstPoly, "n\ny\ny\n", "/* c */\n/* d */\n",
       "/* c */\n/* d */\n"},
      {"extrusion, empty file", ConstExt, "n\n1\n0\ny\n", "", ""},
      {"extrusion, only comments", ConstExt, "y\n-2\ny\n", "/* c */\n", "/* c */\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Construction run("DKB", row.coords, row.answers + "kz");
    row.operation();
    EXPECT_EQ(GetKey(), 'z');
    std::string screen = run.state.Screen();
    // Guards the subtraction below: on a shorter screen the unsigned difference would wrap round
    // and substr would throw instead of giving a readable failure.
    ASSERT_GE(screen.size(), std::string(kTooFew).size());
    EXPECT_EQ(screen.substr(screen.size() - std::string(kTooFew).size()), kTooFew);
    EXPECT_EQ(screen.find("Complete"), std::string::npos);
    EXPECT_EQ(run.Mesh(), row.copied);
    // The error path must close the coordinate file just as the normal end does.
    EXPECT_FALSE(run.state.file.in);
  }
}

// The corners in outline order, with no z, so the tests answer "n" to the 3D question and type the
// plane themselves.
const std::string kSquare = "0 0\n1 0\n1 1\n0 1\n";

// The answers are, in order: common node, 3D file, z plane, close. The closing triangle names the
// first outline node before the last, as in {centre, n0, n3}, not in the order of the walk round
// the outline.
TEST(Poly, SquareFansInEachLanguage) {
  struct Row {
    const char* what;
    std::string answers;
    std::vector<std::vector<std::string>> triangles;
  };
  // The mean of the four corners: x is (0 + 1 + 1 + 0) / 4 = 0.5, and y likewise. Each z is the 5
  // typed as the plane.
  const std::string centre = "0.500000 0.500000 5.000000";
  const std::string n0 = "0.000000 0.000000 5.000000", n1 = "1.000000 0.000000 5.000000",
                    n2 = "1.000000 1.000000 5.000000", n3 = "0.000000 1.000000 5.000000";
  // With the first node as the common one, the outline is only n1, n2, n3, so an open fan of two
  // triangles already covers the square and closing adds {n0, n1, n3}. In the last two rows the
  // answers are not a plain "y", so the first file entry is not the common node and the polygon is
  // not closed.
  std::vector<Row> rows = {
      {"around the centre, closed",
       "n\nn\n5\ny\n",
       {{centre, n0, n1}, {centre, n1, n2}, {centre, n2, n3}, {centre, n0, n3}}},
      {"around the first node, closed", "y\nn\n5\ny\n", {{n0, n1, n2}, {n0, n2, n3}, {n0, n1, n3}}},
      {"around the first node, open", "y\nn\n5\nn\n", {{n0, n1, n2}, {n0, n2, n3}}},
      // The open fan around the centre would leave a quarter uncovered: the outline's own
      // triangles instead.
      {"only a lower-case y is yes", "Y\nn\n5\nY\n", {{n1, n2, n3}, {n1, n3, n0}}},
      {"a word is not y", "yes\nn\n5\nyes\n", {{n1, n2, n3}, {n1, n3, n0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (std::string lang : {"DKB", "POV"}) {
      SCOPED_TRACE(lang);
      // The "k" answers the completion message; without it the read of that key would meet the end
      // of the input.
      Construction run(lang, kSquare, row.answers + "k");
      ConstPoly();
      std::string expected;
      for (const auto& t : row.triangles) expected += FlatTri(lang, t[0], t[1], t[2]);
      EXPECT_EQ(run.Mesh(), expected);
    }
  }
}

// Both fans ask the same questions in the same order, and both end with one key press, which the
// "z" left over proves.
TEST(Poly, TheDialoguesOfBothFans) {
  for (std::string comNode : {"y", "n"}) {
    SCOPED_TRACE(comNode);
    Construction run("POV", kSquare, comNode + "\nn\n5\ny\nkz");
    ConstPoly();
    EXPECT_EQ(GetKey(), 'z');
    // Only the centre fan's closing question has no blank at its end.
    std::string closing = comNode == "y" ? "Do you want to close the Polygon (y/n) "
                                         : "Do you want to close the Polygon (y/n)";
    EXPECT_EQ(run.state.Screen(), "\f" + kPolyHeading + "\nEnter Coordinate File Name " +
                                      "Is 1st File Entry the Common Polygon Node (y/n) " +
                                      "Is Input File 3D (y/n) Z Plane Coordinate " + closing +
                                      "\nPolygon Creation Complete - Press Enter to Return: ");
    EXPECT_FALSE(run.state.file.in);
  }
}

// Small or odd outlines where the node count, a missing number or the place of a comment decides
// the result.
TEST(Poly, OutlineEdgeCases) {
  struct Row {
    const char* what;
    std::string answers;
    std::string coords;
    std::string mesh;  // in POV
  };
  // Missing numbers read as 0: "3 3" in a 3D file has z 0, and a blank line is the node (0, 0),
  // which pulls the centre of (3, 3) to (1.5, 1.5). With two nodes around their centre, closing
  // writes the same triangle twice. A comment after the last node comes before the closing
  // triangle, because that one is written only when the file has been read to its end. The "%s"
  // must arrive unchanged.
  std::vector<Row> rows = {
      {"a single outline node writes nothing", "y\nn\n0\nn\n", "0 0\n2 3\n", ""},
      {"closing a single outline node repeats it", "y\nn\n0\ny\n", "0 0\n2 3\n",
       FlatTri("POV", "0.000000 0.000000 0.000000", "2.000000 3.000000 0.000000",
               "2.000000 3.000000 0.000000")},
      {"a blank line is a node at the origin and counts towards the centre", "n\nn\n1\nn\n",
       "3 3\n\n",
       FlatTri("POV", "1.500000 1.500000 1.000000", "3.000000 3.000000 1.000000",
               "0.000000 0.000000 1.000000")},
      {"3D nodes, centre of all of them", "n\ny\nn\n", "0 0 0\n2 0 4\n",
       FlatTri("POV", "1.000000 0.000000 2.000000", "0.000000 0.000000 0.000000",
               "2.000000 0.000000 4.000000")},
      {"an answer other than n reads z from the file", "y\nY\nn\n", "1 1 1\n2 2 2\n3 3\n",
       FlatTri("POV", "1.000000 1.000000 1.000000", "2.000000 2.000000 2.000000",
               "3.000000 3.000000 0.000000")},
      {"comments are copied where they stand, once, by either fan", "n\nn\n0\ny\n",
       "/* a */\n0 0\n/* b %s */\n2 0\n/* c */\n",
       "/* a */\n/* b %s */\n" +
           FlatTri("POV", "1.000000 0.000000 0.000000", "0.000000 0.000000 0.000000",
                   "2.000000 0.000000 0.000000") +
           "/* c */\n" +
           FlatTri("POV", "1.000000 0.000000 0.000000", "0.000000 0.000000 0.000000",
                   "2.000000 0.000000 0.000000")},
      {"comments before the common node are copied", "y\nn\n0\nn\n",
       "/* a */\n0 0\n/* b */\n1 0\n/* c */\n2 0\n",
       "/* a */\n/* b */\n/* c */\n" + FlatTri("POV", "0.000000 0.000000 0.000000",
                                               "1.000000 0.000000 0.000000",
                                               "2.000000 0.000000 0.000000")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Construction run("POV", row.coords, row.answers + "k");
    ConstPoly();
    EXPECT_EQ(run.Mesh(), row.mesh);
  }
}

// Each edge from a to b makes a wall of two triangles: top a, top b, bottom a, then bottom b, top
// b, bottom a. Closing adds the edge from the last node back to the first.
TEST(Ext, WallsOfEachOutline) {
  struct Row {
    const char* what;
    std::string answers;
    std::string coords;
    std::vector<std::vector<std::string>> triangles;
  };
  // Only for whole numbers given as text: p("1", "0", "2") is "1.000000 0.000000 2.000000".
  auto p = [](const char* x, const char* y, const char* z) {
    return std::string(x) + ".000000 " + y + ".000000 " + z + ".000000";
  };
  // A 2D file answers with top and bottom z, a 3D file with one offset added to each node's own z.
  // Tops at 2 and 3 with -2 therefore get bottoms at 0 and 1, and an offset of 1 puts the "bottom"
  // of a top at 2 up at 3. A single node closed is an edge to itself, so its two triangles have no
  // area.
  std::vector<Row> rows = {
      {"2D square, closed",
       "n\n1\n0\ny\n",
       kSquare,
       {{p("0", "0", "1"), p("1", "0", "1"), p("0", "0", "0")},
        {p("1", "0", "0"), p("1", "0", "1"), p("0", "0", "0")},
        {p("1", "0", "1"), p("1", "1", "1"), p("1", "0", "0")},
        {p("1", "1", "0"), p("1", "1", "1"), p("1", "0", "0")},
        {p("1", "1", "1"), p("0", "1", "1"), p("1", "1", "0")},
        {p("0", "1", "0"), p("0", "1", "1"), p("1", "1", "0")},
        {p("0", "1", "1"), p("0", "0", "1"), p("0", "1", "0")},
        {p("0", "0", "0"), p("0", "0", "1"), p("0", "1", "0")}}},
      {"3D outline with a relative z",
       "y\n-2\nn\n",
       "0 0 2\n1 0 2\n",
       {{p("0", "0", "2"), p("1", "0", "2"), p("0", "0", "0")},
        {p("1", "0", "0"), p("1", "0", "2"), p("0", "0", "0")}}},
      {"3D tops at different heights slope; each bottom follows its own top",
       "y\n-2\nn\n",
       "0 0 2\n1 0 3\n",
       {{p("0", "0", "2"), p("1", "0", "3"), p("0", "0", "0")},
        {p("1", "0", "1"), p("1", "0", "3"), p("0", "0", "0")}}},
      {"an answer other than n is a 3D file",
       "3d\n1\nn\n",
       "0 0 2\n1 0 2\n",
       {{p("0", "0", "2"), p("1", "0", "2"), p("0", "0", "3")},
        {p("1", "0", "3"), p("1", "0", "2"), p("0", "0", "3")}}},
      {"Y does not close",
       "n\n1\n0\nY\n",
       "0 0\n1 0\n",
       {{p("0", "0", "1"), p("1", "0", "1"), p("0", "0", "0")},
        {p("1", "0", "0"), p("1", "0", "1"), p("0", "0", "0")}}},
      {"a single node writes nothing", "n\n1\n0\nn\n", "4 4\n", {}},
      {"a single node closed repeats itself",
       "n\n1\n0\ny\n",
       "4 4\n",
       {{p("4", "4", "1"), p("4", "4", "1"), p("4", "4", "0")},
        {p("4", "4", "0"), p("4", "4", "1"), p("4", "4", "0")}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (std::string lang : {"DKB", "POV"}) {
      SCOPED_TRACE(lang);
      // The "k" is not meant for ConstExt: it must still be there when the operation returns, even
      // for the outline of one node that writes nothing.
      Construction run(lang, row.coords, row.answers + "kz");
      ConstExt();
      EXPECT_EQ(GetKey(), 'k');  // no completion message, no key
      std::string expected;
      for (const auto& t : row.triangles) expected += FlatTri(lang, t[0], t[1], t[2]);
      EXPECT_EQ(run.Mesh(), expected);
      EXPECT_FALSE(run.state.file.in);
    }
  }
}

// The last comment stands after the last node yet before the closing wall, which is written only
// at the end of the file. That wall runs from node 1 back to node 0, so its tops are top1, top0.
TEST(Ext, CommentsStandBetweenTheWallsWhereTheFileHasThem) {
  Construction run("DKB", "/* a */\n0 0\n/* b */\n1 0\n/* c 5% */\n", "n\n1\n0\ny\n");
  ConstExt();
  const std::string top0 = "0.000000 0.000000 1.000000", top1 = "1.000000 0.000000 1.000000";
  const std::string bottom0 = "0.000000 0.000000 0.000000", bottom1 = "1.000000 0.000000 0.000000";
  EXPECT_EQ(run.Mesh(), "/* a */\n/* b */\n" + FlatTri("DKB", top0, top1, bottom0) +
                            FlatTri("DKB", bottom1, top1, bottom0) + "/* c 5% */\n" +
                            FlatTri("DKB", top1, top0, bottom1) +
                            FlatTri("DKB", bottom0, top0, bottom1));
}

// The depth questions depend on the 3D answer: two for a flat file, one for a file with its own z.
// There is no blank between "(y/n)" and the depth prompt that follows it.
TEST(Ext, TheDialogueOfEachKindOfFile) {
  struct Row {
    std::string answers;
    std::string depthPrompts;
  };
  std::vector<Row> rows = {{"n\n1\n0\ny\n", "Z Top      Coordinate Z Bottom   Coordinate "},
                           {"y\n-1\ny\n", "Z Relative Coordinate "}};
  for (const Row& row : rows) {
    Construction run("POV", kSquare, row.answers);
    ConstExt();
    EXPECT_EQ(run.state.Screen(), "\f" + kExtHeading + "\nEnter Coordinate File Name " +
                                      "Is Input File 3D (y/n)" + row.depthPrompts +
                                      "Close Figure [last to first] (y/n) ");
  }
}

TEST(CoordLines, LongLinesAndRawCommentsReachTheSceneWhole) {
  // The length 5 is needed because the literal starts with a null byte, where a string made from
  // the bare pointer would end. The bytes are null, blank, 1, carriage return and line feed, and
  // each must reach the scene.
  std::string comment = "/*" + std::string(160, '%') + std::string("\0 \x01\r\n", 5);
  std::string longNode = "3 0" + std::string(140, ' ') + "/* not a comment\n";
  Construction run("POV", comment + "0 0\n" + longNode, "y\nn\n0\nn\n");
  ConstExt();
  // One node on the long line, so one wall: a second piece would have been a node at 0.
  EXPECT_EQ(run.Mesh(), comment +
                            FlatTri("POV", "0.000000 0.000000 0.000000",
                                    "3.000000 0.000000 0.000000", "0.000000 0.000000 0.000000") +
                            FlatTri("POV", "3.000000 0.000000 0.000000",
                                    "3.000000 0.000000 0.000000", "0.000000 0.000000 0.000000"));
}

// The count, the size and the last triangle together show that nothing was lost or cut off in a
// mesh of many megabytes.
TEST(Sweep, AManySegmentBandIsWrittenWhole) {
  const int seg = 40000;  // several times the writer's buffer
  Construction run("POV", "0 1\n1 1\n", "360\n" + std::to_string(seg) + "\n1\nk");
  ConstSweep();
  std::string mesh = run.Mesh();
  size_t heads = 0;
  // Steps on by one character from each match, which is enough since the search text cannot
  // overlap itself. The trailing "{" and line end tie the match to opening lines.
  for (size_t at = mesh.find("smooth_triangle {\n"); at != std::string::npos;
       at = mesh.find("smooth_triangle {\n", at + 1))
    ++heads;
  // Both points lie at distance 1, so the band is an ordinary one with two triangles per segment:
  // 80000.
  EXPECT_EQ(heads, 2u * seg);
  EXPECT_GT(mesh.size(), 4u << 20);
  // The last triangle (c, b, d) of the last segment: b at the full turn, c and d before it.
  const std::string tail =
      "      smooth_triangle {\n"
      "        <1 0 -0.000162387>  <1 0 -0.000162387>\n"
      "        <1 1 -5.30718e-06>  <1 0 -5.30718e-06>\n"
      "        <1 1 -0.000162387>  <1 0 -0.000162387>\n"
      "      }\n\n";
  EXPECT_EQ(mesh.substr(mesh.size() - tail.size()), tail);
}

// ---- End to end, through the real binary ----

// The union T holding `mesh`, declared and placed once.
std::string PovUnionT(const std::string& mesh) {
  // Gives the whole expected scene file, so the sessions can compare it byte for byte. The blanks
  // before the line ends are part of the text, and the scale of 1 and the zero rotation and
  // translation are what the sessions leave in place without typing any values.
  return std::string(kPovIncludes) +
         "#declare T = \n\n  object      \n    {         \n     union       \n       {      \n" +
         mesh +
         "       } \n    }    \n\n"
         "composite \n  {       \n   object \n     {    \n      T  \n"
         "        scale     < 1.000000 1.000000 1.000000 > \n"
         "        rotate    < 0.000000 0.000000 0.000000 > \n"
         "        translate < 0.000000 0.000000 0.000000 > \n"
         "        texture { color White } \n     }   \n   }     \n\n";
}

// The same union and placement in DKB's form, where end_ keywords stand in the place of the
// closing braces.
std::string DkbUnionT(const std::string& mesh) {
  return std::string(kDkbIncludes) + "#declare T = \n\n  object      \n\n    union        \n\n" +
         mesh +
         "    end_union   \n\n  end_object    \n\n"
         "composite \n  object  \n    T    \n"
         "      scale     < 1.000000 1.000000 1.000000 > \n"
         "      rotate    < 0.000000 0.000000 0.000000 > \n"
         "      translate < 0.000000 0.000000 0.000000 > \n"
         "      texture color White end_texture \n  end_object  \nend_composite \n\n";
}

// The letter after "qc" picks the construction: s here, p and e in the sessions below. The empty
// line after the answers is the Enter that leaves the completion message, and the form feed after
// that message shows that a new screen followed.
TEST(EndToEnd, SweepSurfaceSession) {
  TempDir dir;
  // "0,1" and "1 1" mix both separators, which read alike.
  WriteFile(dir.File("cup.txt"), "/* cup */\n0,1\n1 1\n");
  RunResult run = RunSession(dir.path(), "ff\ns.pov\no\nT\nu\nqcs\ncup.txt\n60\n1\n0\n\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("\f" + kSweepHeading + "\nEnter Coordinate File Name " +
                            "Total Rotation (0-360) Number of Segments     " +
                            "Smooth Triangles (1=yes 0-no) " +
                            "\nSweep Surface Complete - Press Enter to Return: \f"),
            std::string::npos)
      << run.screen;
  EXPECT_EQ(
      ReadFile(dir.File("s.pov")),
      PovUnionT(
          "/* cup */\n" +
          SweepTri("POV", false,
                   {"<0.500001 0 0.866025>", "<1 0 0.000000>", "<0.500001 1 0.866025>"}) +
          SweepTri("POV", false, {"<1 0 0.000000>", "<0.500001 1 0.866025>", "<1 1 0.000000>"})));
}

// Runs the closed fan around the first node, so the expected triangles are those of
// SquareFansInEachLanguage for the same answers, now inside the DKB union.
TEST(EndToEnd, ComplexPolygonSessionInDkb) {
  TempDir dir;
  WriteFile(dir.File("sq.txt"), kSquare);
  RunResult run =
      RunSession(dir.path(), "pt\nq\nff\ns.dkb\no\nT\nu\nqcp\nsq.txt\ny\nn\n5\ny\n\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("\nPolygon Creation Complete - Press Enter to Return: \f"),
            std::string::npos);
  const std::string n0 = "0.000000 0.000000 5.000000", n1 = "1.000000 0.000000 5.000000",
                    n2 = "1.000000 1.000000 5.000000", n3 = "0.000000 1.000000 5.000000";
  EXPECT_EQ(ReadFile(dir.File("s.dkb")),
            DkbUnionT(FlatTri("DKB", n0, n1, n2) + FlatTri("DKB", n0, n2, n3) +
                      FlatTri("DKB", n0, n1, n3)));
}

// The input has no empty line after the last answer, because an extrusion ends without a message.
// The form feed must follow the closing question directly; an extra key read would swallow the "q"
// meant for the menu.
TEST(EndToEnd, ExtrusionSessionReturnsStraightToTheMenu) {
  TempDir dir;
  // The last node has no line end and must still count, or there would be no wall.
  WriteFile(dir.File("wall.txt"), "/* wall */\n0 0 2\n1 0 2");
  RunResult run = RunSession(dir.path(), "ff\ns.pov\no\nT\nu\nqce\nwall.txt\ny\n-2\nn\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("Close Figure [last to first] (y/n) \f"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            PovUnionT("/* wall */\n" +
                      FlatTri("POV", "0.000000 0.000000 2.000000", "1.000000 0.000000 2.000000",
                              "0.000000 0.000000 0.000000") +
                      FlatTri("POV", "1.000000 0.000000 0.000000", "1.000000 0.000000 2.000000",
                              "0.000000 0.000000 0.000000")));
}

// After the refusal and one Enter, the Construct menu is drawn again and the session goes on to a
// normal exit. The union is still written in full, with the file's comment as its only content.
TEST(EndToEnd, TooFewNodesReturnsToTheConstructMenu) {
  TempDir dir;
  WriteFile(dir.File("one.txt"), "/* one */\n0 1\n");
  RunResult run = RunSession(dir.path(), "ff\ns.pov\no\nT\nu\nqcs\none.txt\n360\n8\n0\n\nqx\n");
  EXPECT_EQ(run.status, 0);
  // The form feed and the box corner right after the message show that nothing else was printed
  // before the next menu.
  EXPECT_NE(run.screen.find(std::string(kTooFew) + "\f╔"), std::string::npos);
  EXPECT_NE(run.screen.find("Construct Objects"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovUnionT("/* one */\n"));
}

}  // namespace
