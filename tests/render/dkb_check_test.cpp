// The DKB checker: what it takes and what it rejects, with the line and the fault.
#include "render/dkb_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kIncludes =
    "#include \"colors.dat\" \n#include \"shapes.dat\" \n#include \"shapesq.dat\" \n"
    "#include \"textures.dat\" \n\n";

// One row of the accept and reject tables. The fault is compared as a whole string, so a change to
// the wording or line number of a message breaks the row.
struct Case {
  const char* what;
  // An owned string, because many rows are built at run time by joining kIncludes and a body.
  std::string text;
  std::string fault;  // "" when the text is well formed
};

// Runs every row even after a failure, since EXPECT_EQ records a mismatch and goes on. The trace
// names the row and the streamed text shows the scene that failed.
void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckDkbScene(c.text), c.fault) << c.text;
  }
}

// Each row expects "", so a failure prints the fault the checker wrongly found. The long number
// marks the upper limit: 32 digits, a point and six decimals make 39 characters, and the minus
// sign does not count towards them. An empty union passes, although an object without a shape is
// rejected in the next test.
TEST(DkbCheck, TakesTheLanguageAsTheReadersDid) {
  std::string inc = kIncludes;
  CheckCases({
      {"an empty file", "", ""},
      {"include lines only", inc, ""},
      {"a number of 39 characters and its sign",
       "object sphere <0 0 -99999999999999989999387694596096.000000> 1 end_sphere end_object\n",
       ""},
      {"keywords in any case",
       "OBJECT Sphere <0 0 0> 1 END_SPHERE end_Object\n"
       "object triangle <0 0 0> <1 0 0> <0 1 0> End_Triangle END_OBJECT\n",
       ""},
      {"include and declare without '#'",
       "include \"colors.dat\"\ndeclare Ball = sphere <0 0 0> 1 end_sphere\n"
       "object sphere Ball texture color White end_texture end_sphere end_object\n",
       ""},
      {"comments anywhere, over several lines",
       "/* one */ object /* two\n three */ sphere <0 /* four */ 0 0> 1 end_sphere end_object\n",
       ""},
      {"identifiers of the standard data files",
       inc + "object intersection Cube scale <1 2 3> end_intersection end_object\n"
             "object intersection X_Disk end_intersection texture color Red end_texture "
             "end_object\n"
             "object quadric Cone_Z end_quadric end_object\n"
             "object quadric Cylinder_Y end_quadric texture Shiny end_texture end_object\n"
             "object intersection Tetrahedron end_intersection end_object\n"
             "object intersection Hexagon end_intersection end_object\n"
             "object quadric Hyperboloid_Y end_quadric end_object\n"
             "object union quadric Plane_XY end_quadric intersection Z_Disk end_intersection "
             "end_union end_object\n",
       ""},
      {"a declared object used in a composite",
       inc + "#declare Chair = \n  object union sphere <0 0 0> 1 end_sphere end_union "
             "end_object\n"
             "composite object Chair scale <1 1 1> end_object end_composite\n",
       ""},
      {"viewpoint, light and the colour forms",
       inc + "view_point location <0 0 -5> look_at <0 0 0> up <0 1 0> right <1.33 0 0> "
             "end_view_point\n"
             "object sphere <0 0 0> 1 end_sphere translate <1 2 3> light_source\n"
             "  texture colour red 1 green 0.5 blue 0 end_texture end_object\n",
       ""},
      {"numbers in every form",
       "object smooth_triangle <1e-05 -0.5 .25> <0 1 0> <+1 2 3> <0 1 0> <1E2 0 -0> <0 1 0> "
       "end_smooth_triangle end_object\n",
       ""},
      {"an empty union", "#declare Empty = object union end_union end_object\n", ""},
  });
}

TEST(DkbCheck, RejectsBrokenFilesNamingTheLineAndTheFault) {
  std::string inc = kIncludes;
  CheckCases({
      {"an unclosed block", "object\n  sphere <0 0 0> 1 end_sphere\n",
       "line 3: end of file in object opened on line 1"},
      {"an unclosed block inside another",
       "object\n  union\n    sphere <0 0 0> 1 end_sphere\nend_object\n",
       "line 4: end_object closes union opened on line 2"},
      {"a block closed by another keyword",
       inc + "object\n  intersection Cube\n  end_union\nend_object\n",
       "line 8: end_union closes intersection opened on line 7"},
      {"a vector of two numbers", "object sphere\n <0 0> 1 end_sphere end_object\n",
       "line 2: vector of 2 numbers, DKB wants three"},
      {"a vector of four numbers", "object sphere <0 0 0 0> 1 end_sphere end_object\n",
       "line 1: vector of 4 numbers, DKB wants three"},
      {"a brace", "object sphere { <0 0 0> 1 } end_object\n",
       "line 1: '{' is not DKB: a block closes with end_ and its keyword"},
      {"a closing brace", "\n}\n",
       "line 2: '}' is not DKB: a block closes with end_ and its keyword"},
      {"commas in a vector", "object sphere <0, 0, 0> 1 end_sphere end_object\n",
       "line 1: ',' is not DKB: numbers are separated by blanks"},
      {"an undeclared identifier", "composite\n object Chair end_object\nend_composite\n",
       "line 2: undeclared identifier 'Chair'"},
      {"a standard identifier without its data file",
       "object intersection Cube end_intersection end_object\n",
       "line 1: undeclared identifier 'Cube'"},
      {"an identifier used before its declaration",
       "object sphere Ball end_sphere end_object\n#declare Ball = sphere <0 0 0> 1 end_sphere\n",
       "line 1: undeclared identifier 'Ball'"},
      {"an identifier of another sort", inc + "object sphere Cube end_sphere end_object\n",
       "line 6: Identifier Cube is the wrong type"},
      {"a quadric of the data files as an intersection",
       inc + "object\n  intersection\n  Cone_X scale <1 2 2> end_intersection\nend_object\n",
       "line 8: Identifier Cone_X is the wrong type"},
      {"an intersection of the data files as a quadric",
       inc + "object quadric X_Disk end_quadric end_object\n",
       "line 6: Identifier X_Disk is the wrong type"},
      {"a colour as a shape", inc + "object union White end_union end_object\n",
       "line 6: Identifier White is the wrong type"},
      {"a texture as a shape", inc + "object plane Shiny end_plane end_object\n",
       "line 6: Identifier Shiny is the wrong type"},
      {"a shape identifier without its block",
       inc + "object Cube texture color Mauve end_texture\n",
       "line 6: 'Cube' cannot stand in object opened on line 6"},
      {"a texture colour not declared",
       inc + "object sphere <0 0 0> 1 end_sphere texture color Mauve end_texture end_object\n",
       "line 6: undeclared identifier 'Mauve'"},
      {"a triangle of two vertices", "object triangle <0 0 0> <1 0 0> end_triangle end_object\n",
       "line 1: 'end_triangle' cannot stand where a vector is wanted"},
      {"an object of two shapes",
       "object sphere <0 0 0> 1 end_sphere sphere <0 0 0> 1 end_sphere end_object\n",
       "line 1: object opened here holds more than one shape"},
      {"an object of no shape", "object translate <1 1 1> end_object\n",
       "line 1: object opened here holds no shape"},
      {"a shape at the top of the file", "sphere <0 0 0> 1 end_sphere\n",
       "line 1: 'sphere' cannot stand at the top of the file"},
      {"a directive other than include and declare", "#version 1.0\n",
       "line 1: '#version' is not DKB"},
      {"a comment not closed", "object /* sphere\n", "line 1: comment not closed"},
      {"a number with letters glued on", "object sphere <0 0 0> 1cm end_sphere end_object\n",
       "line 1: '1cm' is not a number"},
      {"a number of 40 characters",
       "object sphere <0 0 -100000000000000005366162204393472.000000> 1 end_sphere end_object\n",
       "line 1: String too long"},
      {"an item outside its block", "view_point light_source end_view_point\n",
       "line 1: 'light_source' cannot stand in view_point opened on line 1"},
  });
}

// One row of the box table. The loop below asks for the object by the fixed name "Shape", so a
// text that declares another name would fail.
struct BoxCase {
  const char* what;
  std::string text;  // declares the object "Shape"
  // One string for each shape, in the order the shapes stand in the object. A nested intersection
  // counts as one shape: a cone cut by planes at y 1 and -1, then scaled by <2 3 2>, gives the
  // single box with y -3..3. A side that nothing bounds is written as -inf or inf.
  std::vector<std::string> boxes;
};

// The boxes of the shapes, worked out from what the data files declare them to be.
TEST(DkbCheck, WorksOutTheBoxEachShapeOfAnObjectLiesIn) {
  std::string inc = kIncludes;
  // Wraps the body in a union, so that each shape in it gets a box of its own. The row for an
  // object of one shape builds its text without this helper, because it needs a bare sphere scaled
  // at object level.
  auto shape = [&inc](const std::string& body) {
    return inc + "#declare Shape = object union\n" + body + "end_union end_object\n";
  };
  // Transforms apply in the order written: the moved disk has x 0..1, then -0.5..0.5, -1..1, -3..3
  // and at last 7..13. A plane bounds the side where normal times point is at most its number, so
  // <0 -2 0> 4 means y >= -2, and inverse turns that into y <= -2. The quadric with linear term -2
  // in x is (x-1)^2 + y^2 + z^2 <= 1, hence x 0..2. A linear term on an axis without a square
  // cannot be completed this way, so that shape is "unknown".
  std::vector<BoxCase> cases = {
      {"a sphere", shape("sphere <1 2 3> 0.5 end_sphere\n"), {"x 0.5..1.5 y 1.5..2.5 z 2.5..3.5"}},
      {"the disks span 0 to 1 along their axis",
       shape("intersection X_Disk end_intersection intersection Y_Disk end_intersection "
             "intersection Z_Disk end_intersection\n"),
       {"x 0..1 y -1..1 z -1..1", "x -1..1 y 0..1 z -1..1", "x -1..1 y -1..1 z 0..1"}},
      {"a disk moved, then scaled",
       shape("intersection X_Disk translate <-0.5 0 0> scale <2 1 1> scale <3 1 1> "
             "translate <10 0 5> end_intersection\n"),
       {"x 7..13 y -1..1 z 4..6"}},
      {"a cone is unbounded",
       shape("quadric Cone_X end_quadric\n"),
       {"x -inf..inf y -inf..inf z -inf..inf"}},
      {"a cone cut by two planes",
       shape(
           "intersection quadric Cone_Y scale <0.5 1 0.5> translate <0 1 0> end_quadric "
           "plane <0 1 0> 1 end_plane plane <0 -1 0> 1 end_plane scale <2 3 2> end_intersection\n"),
       {"x -2..2 y -3..3 z -2..2"}},
      {"a cone cut on one side only",
       shape("intersection quadric Cone_Z end_quadric plane <0 0 1> 2 end_plane "
             "end_intersection\n"),
       {"x -inf..inf y -inf..inf z -inf..2"}},
      {"the cube, a cylinder and a plane turned inside out",
       shape("intersection Cube scale <1 2 3> end_intersection quadric Cylinder_Z end_quadric "
             "plane <0 -2 0> 4 inverse end_plane\n"),
       {"x -1..1 y -2..2 z -3..3", "x -1..1 y -1..1 z -inf..inf",
        "x -inf..inf y -inf..-2 z -inf..inf"}},
      {"a triangle and a quadric with linear terms",
       shape("triangle <0 0 0> <2 -1 0> <1 1 4> end_triangle "
             "quadric <1 1 1> <0 0 0> <-2 0 0> 0 end_quadric\n"),
       {"x 0..2 y -1..1 z 0..4", "x 0..2 y -1..1 z -1..1"}},
      {"a turned shape and quadrics of cross or lone linear terms are not followed",
       shape("intersection Cube rotate <0 30 0> end_intersection "
             "quadric <1 1 1> <0 1 0> <0 0 0> -1 end_quadric "
             "quadric <0 1 1> <0 0 0> <1 0 0> 0 end_quadric\n"),
       {"unknown", "unknown", "unknown"}},
      {"an object of one shape, scaled as a whole",
       inc + "#declare Shape = object sphere <0 0 0> 1 end_sphere scale <2 1 1> end_object\n",
       {"x -2..2 y -1..1 z -1..1"}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each row, because DkbShapeBoxes adds to the vector and boxes of earlier rows would
    // otherwise pile up.
    std::vector<std::string> boxes;
    EXPECT_EQ(DkbShapeBoxes(c.text, "Shape", &boxes), "") << c.text;
    // Vector equality also checks the number and order of the boxes, so a missing or extra shape
    // fails the row.
    EXPECT_EQ(boxes, c.boxes) << c.text;
  }
  // Shared by both failing calls below, so the last check covers the two at once.
  std::vector<std::string> none;
  // The file is well formed but declares no such object, so the answer carries no line number.
  EXPECT_EQ(DkbShapeBoxes(inc + "object sphere <0 0 0> 1 end_sphere end_object\n", "Shape", &none),
            "no object 'Shape'");
  // This text lacks the object too, but the fault in the file is what gets reported, worded as
  // CheckDkbScene words it.
  EXPECT_EQ(DkbShapeBoxes("object sphere <0 0> 1 end_sphere end_object\n", "Shape", &none),
            "line 1: vector of 2 numbers, DKB wants three");
  // A call that returns a fault must leave the caller's vector as it was.
  EXPECT_TRUE(none.empty());
}

}  // namespace
