// Every statement the program writes, made by the real program from a session and proven by a
// renderer: the POV scene rendered by POV-Ray 3.7 in its 1.0 mode, with the object in the
// picture; the scene of a run given --pov 3.7 rendered as it stands, without a single warning,
// and showing the same silhouette; and the same scene in DKB read by the DKB checker.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/dkb_check.h"
#include "render/povray.h"
#include "support/harness.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// A light makes the lit side of a white object far brighter than the ambient light alone,
// which leaves every channel below about 30.
constexpr int kAmbientOnly = 100;

// A camera at the front, above, looking at the origin, and one light high up to the right behind
// it.
const std::string kViewAndLight = "a\nv\n0 4 -12\n0 0 0\n1.333333\n\nl\n10 20 -20\n\nq\n";

struct Statement {
  std::string name;
  std::string keys;                 // from the main menu back to it, while the row's object is open
  std::string csg = "u";            // the object's CSG type key; "" to start no object
  std::string settings = "";        // Properties menu keys before the scene file is opened
  std::string top = kViewAndLight;  // viewpoint and light, written before the object
  std::vector<std::pair<std::string, std::string>> files = {};  // coordinate files: name, text
  // Texts the scene holds when the row has written its statement.
  std::vector<std::string> povMarks = {};
  std::vector<std::string> dkbMarks = {};
  int minPixels = 300;         // pixels the object covers at least; 0: none at all
  int minBright = 0;           // pixels brighter than ambient light alone makes
  std::string dkbKeys = "";    // keys for DKB where they differ
  std::string dkbAbsent = "";  // a text the DKB scene must not hold
  // The boxes the shapes of the DKB object lie in, from what DKB's data files declare them to
  // be; none to check none.
  std::vector<std::string> dkbBoxes = {};
  bool pov37 = true;  // the row is rendered in POV-Ray 3.7's language too
};

std::string Cube(const std::string& low, const std::string& high, const std::string& rot) {
  return "a\nc\n" + low + "\n" + high + "\n" + rot + "\n\nq\n";
}
std::string Sphere(const std::string& centre, const std::string& radius) {
  return "a\ns\n" + centre + "\n" + radius + "\n\nq\n";
}
// Cylinders and cones: the axis key, then the form's five numbers and, where asked, a rotation.
std::string Cylinder(const std::string& axis, const std::string& numbers, const std::string& rot) {
  return "a\ny\n" + axis + "\n" + numbers + "\n" + (rot.empty() ? "" : rot + "\n") + "\nq\n";
}
std::string Cone(const std::string& axis, const std::string& numbers) {
  return "a\no\n" + axis + "\n" + numbers + "\n0 0 0\n\nq\n";
}

// A five-pointed star, outer radius 2, in the x-y plane.
const std::string kStar =
    "0 2\n-0.470 0.647\n-1.902 0.618\n-0.761 -0.247\n-1.176 -1.618\n0 -0.8\n"
    "1.176 -1.618\n0.761 -0.247\n1.902 0.618\n0.470 0.647\n";
const std::string kStar3d =
    "0 2 1\n-0.470 0.647 1\n-1.902 0.618 1.5\n-0.761 -0.247 1\n-1.176 -1.618 1.5\n0 -0.8 1\n"
    "1.176 -1.618 1.5\n0.761 -0.247 1\n1.902 0.618 1.5\n0.470 0.647 1\n";
// A vase profile, height then distance from the axis; it starts on the axis.
const std::string kVase = "-2 0\n-2 1\n-1 1.5\n0 0.8\n1 0.6\n2 1.2\n";

std::vector<Statement> Statements() {
  std::vector<Statement> rows;
  rows.push_back({.name = "IncludeLines",
                  .keys = "",
                  .csg = "",
                  .povMarks = {"#include \"colors.inc\" \n#include \"shapes.inc\" \n"
                               "#include \"shapes2.inc\" \n#include \"shapesq.inc\" \n"
                               "#include \"textures.inc\" \n\n"},
                  .dkbMarks = {"#include \"colors.dat\" \n#include \"shapes.dat\" \n"
                               "#include \"shapesq.dat\" \n#include \"textures.dat\" \n\n"},
                  .minPixels = 0});
  std::string cubeAndBall = Cube("-1 -1 -1", "1 1 1", "0 0 0") + Sphere("0 0 0", "1.35");
  rows.push_back({.name = "Union",
                  .keys = Cube("-2 -1 -1", "0 1 1", "0 0 0") + Sphere("1 0 0", "1"),
                  .povMarks = {"     union       \n"},
                  .dkbMarks = {"    union        \n\n", "    end_union   \n\n"}});
  rows.push_back({.name = "Intersection",
                  .keys = cubeAndBall,
                  .csg = "i",
                  .povMarks = {"     intersection       \n"},
                  .dkbMarks = {"    intersection        \n\n", "    end_intersection   \n\n"}});
  // A ball bites into the front of the cube.
  rows.push_back(
      {.name = "Difference",
       .keys = Cube("-1.5 -1.5 -1.5", "1.5 1.5 1.5", "0 0 0") + Sphere("0 0 -1.5", "1.2"),
       .csg = "d",
       .povMarks = {"     difference       \n"},
       .dkbMarks = {"    difference        \n\n", "    end_difference   \n\n"}});
  rows.push_back({.name = "Cube",
                  .keys = Cube("-1.5 -1 -1", "1.5 1 1", "0 30 0"),
                  .povMarks = {"\t   Cube      \n"},
                  .dkbMarks = {"\t  Cube       \n"}});
  rows.push_back({.name = "Sphere",
                  .keys = Sphere("0 0.5 0", "1.5"),
                  .povMarks = {"\tsphere \n\t  { < 0.000000 0.500000 0.000000 > 1.500000 }\n"},
                  .dkbMarks = {"\tsphere \n\t  < 0.000000 0.500000 0.000000 > 1.500000 \n"}});
  // The boxes: of the cylinder and its two caps, which stand on its ends (the Y form takes the
  // top end second), and of the cone.
  struct Axis {
    std::string key, pov, dkb, cylinder, rotation, cone;
    std::vector<std::string> cylinderBoxes, coneBoxes;
  };
  const Axis axes[] = {
      {"x",
       "Disk_X",
       "X_Disk",
       "-3\n3\n0\n0\n1",
       "0 0 15",
       "-2\n2\n0\n0\n1.2",
       {"x -3..3 y -1..1 z -1..1", "x -4..-2 y -1..1 z -1..1", "x 2..4 y -1..1 z -1..1"},
       {"x -2..2 y -1.2..1.2 z -1.2..1.2"}},
      {"y",
       "Disk_Y",
       "Y_Disk",
       "2\n-2\n0\n0\n1",
       "15 0 0",
       "2\n-2\n0\n0\n1.5",
       {"x -1..1 y -2..2 z -1..1", "x -1..1 y -3..-1 z -1..1", "x -1..1 y 1..3 z -1..1"},
       {"x -1.5..1.5 y -2..2 z -1.5..1.5"}},
      {"z",
       "Disk_Z",
       "Z_Disk",
       "-3\n3\n0\n0\n1",
       "0 15 0",
       "2\n-2\n0\n0\n1.5",
       {"x -1..1 y -1..1 z -3..3", "x -1..1 y -1..1 z -4..-2", "x -1..1 y -1..1 z 2..4"},
       {"x -1.5..1.5 y -1.5..1.5 z -2..2"}},
  };
  for (const Axis& axis : axes) {
    std::string upper(1, static_cast<char>(axis.key[0] - 'a' + 'A'));
    rows.push_back({.name = "Cylinder" + upper,
                    .keys = Cylinder(axis.key, axis.cylinder, axis.rotation),
                    .povMarks = {axis.pov},
                    .dkbMarks = {axis.dkb},
                    .dkbAbsent = "/* Cylinder Caps */"});
    rows.push_back({.name = "CappedCylinder" + upper,
                    .keys = Cylinder(axis.key, axis.cylinder, ""),
                    .settings = "p\nc\nq\n",
                    .povMarks = {axis.pov, "}\t/* Cylinder Caps */\n\tsphere { <"},
                    .dkbMarks = {axis.dkb, "end_sphere\t/* Cylinder Caps */\n\tsphere <"},
                    .dkbBoxes = axis.cylinderBoxes});
    rows.push_back({.name = "Cone" + upper,
                    .keys = Cone(axis.key, axis.cone),
                    .povMarks = {"Cone_" + upper},
                    .dkbMarks = {"\t  quadric Cone_" + upper + " scale < "},
                    .dkbBoxes = axis.coneBoxes});
  }
  std::string pyramid = "a\np\n2\n-2\n0\n0\n1.5\n0 20 0\n";
  rows.push_back({.name = "Pyramid",
                  .keys = pyramid + "\nq\n",
                  .povMarks = {"\t   Pyramid   \n"},
                  // DKB has no pyramid: the refusal takes a key of its own.
                  .dkbKeys = pyramid + "\n\nq\n",
                  .dkbAbsent = "Pyramid"});
  rows.push_back({.name = "Triangle",
                  .keys = "a\nt\n-2 -1.5 0\n2 -1.5 0\n0 2 0\n\nq\n",
                  .povMarks = {"\ttriangle \n\t  { < -2.000000 -1.500000 0.000000 > \n"},
                  .dkbMarks = {"\ttriangle \n\t  < -2.000000 -1.500000 0.000000 > \n"}});
  // Far from where POV-Ray's default camera looks: only the viewpoint brings it in.
  rows.push_back({.name = "Viewpoint",
                  .keys = Sphere("30 0 0", "2"),
                  .top = "a\nv\n30 2 -10\n30 0 0\n1.333333\n\nl\n10 20 -20\n\nq\n",
                  .povMarks = {"camera \t\t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"},
                  .dkbMarks = {"view_point \t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"}});
  rows.push_back({.name = "LightSource",
                  .keys = Sphere("0 0 0", "2"),
                  .povMarks = {"object \t\t\t\t\t\t/*--- Light Source ---*/ \n"},
                  .dkbMarks = {"  light_source                      \n"},
                  .minBright = 300});
  for (auto [name, smooth, pov, dkb] :
       {std::tuple{"SweepFlat", "0", "      triangle {\n        <0 -2 0>\n",
                   "      Triangle\n        <0 -2 0>\n"},
        std::tuple{"SweepSmooth", "1", "      smooth_triangle {\n        <0 -2 0>  <0 1 0>\n",
                   "      Smooth_Triangle\n        <0 -2 0>  <0 1 0>\n"}}) {
    // The first band starts on the axis: an axis band, then ordinary bands.
    rows.push_back({.name = name,
                    .keys = std::string("c\ns\nvase.txt\n360\n16\n") + smooth + "\n\nq\n",
                    .files = {{"vase.txt", kVase}},
                    .povMarks = {pov},
                    .dkbMarks = {dkb}});
  }
  // A profile that crosses the axis: two cones, the lower one its mirrored ring's.
  rows.push_back({.name = "SweepAcrossTheAxis",
                  .keys = "c\ns\ncross.txt\n360\n24\n0\n\nq\n",
                  .files = {{"cross.txt", "-2 -2\n0 -1\n2 2\n"}},
                  .povMarks = {"      triangle {\n        <0 -2 0>\n        <-1 0 -0>\n"},
                  .dkbMarks = {"      Triangle\n        <0 -2 0>\n        <-1 0 -0>\n"}});
  rows.push_back({.name = "PolygonAroundFirstNode",
                  .keys = "c\np\nfan.txt\ny\nn\n0\ny\n\nq\n",
                  .files = {{"fan.txt", "0 0\n-2 -1.5\n2 -1.5\n2 1.5\n-2 1.5\n"}},
                  .povMarks = {"\t  { < 0.000000 0.000000 0.000000 > \n"
                               "\t    < -2.000000 -1.500000 0.000000 > \n"
                               "\t    < -2.000000 1.500000 0.000000 > \n"},
                  .dkbMarks = {"\t  < 0.000000 0.000000 0.000000 > \n"
                               "\t  < -2.000000 -1.500000 0.000000 > \n"
                               "\t  < -2.000000 1.500000 0.000000 > \n"}});
  rows.push_back({.name = "PolygonAroundCentre",
                  .keys = "c\np\nstar.txt\nn\nn\n0\ny\n\nq\n",
                  .files = {{"star.txt", kStar}},
                  // The centre, the mean of the nodes, rounds to minus zero in y.
                  .povMarks = {"\t  { < 0.000000 -0.000000 0.000000 > \n"
                               "\t    < 0.000000 2.000000 0.000000 > \n"},
                  .dkbMarks = {"\t  < 0.000000 -0.000000 0.000000 > \n"
                               "\t  < 0.000000 2.000000 0.000000 > \n"}});
  rows.push_back({.name = "Extrusion2D",
                  .keys = "c\ne\nstar.txt\nn\n1\n-1\ny\nq\n",
                  .files = {{"star.txt", kStar}},
                  .povMarks = {"\t  { < 0.000000 2.000000 1.000000 > \n"
                               "\t    < -0.470000 0.647000 1.000000 > \n"
                               "\t    < 0.000000 2.000000 -1.000000 > \n"},
                  .dkbMarks = {"\t  < 0.000000 2.000000 1.000000 > \n"
                               "\t  < -0.470000 0.647000 1.000000 > \n"
                               "\t  < 0.000000 2.000000 -1.000000 > \n"}});
  rows.push_back({.name = "Extrusion3D",
                  .keys = "c\ne\nstar3d.txt\ny\n-2\ny\nq\n",
                  .files = {{"star3d.txt", kStar3d}},
                  .povMarks = {"\t  { < 0.000000 2.000000 1.000000 > \n"
                               "\t    < -0.470000 0.647000 1.000000 > \n"
                               "\t    < 0.000000 2.000000 -1.000000 > \n"},
                  .dkbMarks = {"\t  < 0.000000 2.000000 1.000000 > \n"
                               "\t  < -0.470000 0.647000 1.000000 > \n"
                               "\t  < 0.000000 2.000000 -1.000000 > \n"}});
  std::string floor =
      "/* The hall floor, seen from above */\n0 0\n-2 -1.5\n2 -1.5\n/* the far side */\n"
      "2 1.5\n-2 1.5\n";
  rows.push_back({.name = "CommentLines",
                  .keys = "c\np\nfloor.txt\ny\nn\n0\ny\n\nq\n",
                  .files = {{"floor.txt", floor}},
                  .povMarks = {"/* The hall floor, seen from above */\n", "/* the far side */\n"},
                  .dkbMarks = {"/* The hall floor, seen from above */\n", "/* the far side */\n"}});
  return rows;
}

std::string SceneName(bool dkb) {
  return dkb ? "scene.dkb" : "scene.pov";
}

// The object each row's statement goes into: SHAPE is a keyword of DKBTrace.
std::string ObjectName(bool dkb) {
  return dkb ? "Part" : "Shape";
}

// The whole session: file type and settings, open the file, viewpoint and light, the object
// with the row's statement, and leave, which ends the object and closes the file.
std::string Session(const Statement& row, bool dkb) {
  std::string keys = dkb ? "p\nt\nq\n" : "";
  keys += row.settings + "f\nf\n" + SceneName(dkb) + "\nq\n" + row.top;
  if (!row.csg.empty()) keys += "f\no\n" + ObjectName(dkb) + "\n" + row.csg + "\nq\n";
  keys += dkb && !row.dkbKeys.empty() ? row.dkbKeys : row.keys;
  return keys + "x\n";
}

// Runs the row's session in `dir`, with `args` on the command line, and returns the scene file
// it wrote.
std::string MakeScene(const TempDir& dir, const Statement& row, bool dkb,
                      const std::vector<std::string>& args = {}) {
  for (const auto& [name, text] : row.files) WriteFile(dir.File(name), text);
  RunResult run = RunSession(dir.path(), Session(row, dkb), args);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(FileExists(dir.File(SceneName(dkb))));
  return ReadFile(dir.File(SceneName(dkb)));
}

void ExpectMarks(const std::string& scene, const std::vector<std::string>& marks) {
  for (const std::string& mark : marks) {
    EXPECT_NE(scene.find(mark), std::string::npos) << "missing: " << mark << "\nin:\n" << scene;
  }
}

// The row's object covers its pixels, lit as the row asks; a scene without one leaves the
// picture black.
void ExpectTheObjectInThePicture(const Statement& row, const Picture& picture,
                                 const std::string& scene) {
  int lit = CountLitPixels(picture);
  if (row.minPixels == 0) {
    EXPECT_EQ(lit, 0) << "the scene holds no object, yet the picture is not empty";
  } else {
    EXPECT_GE(lit, row.minPixels) << "the object is missing from the picture\n" << scene;
  }
  EXPECT_GE(CountPixelsBrighterThan(picture, kAmbientOnly), row.minBright);
}

class RenderPovScene : public testing::TestWithParam<Statement> {};
class RenderPov37Scene : public testing::TestWithParam<Statement> {};
class RenderPovSilhouette : public testing::TestWithParam<Statement> {};
class DkbScene : public testing::TestWithParam<Statement> {};

const std::vector<std::string> kPov37 = {"--pov", "3.7"};

// Texts each row's scene holds when written in POV-Ray 3.7's language. Every row has its entry:
// a row without one is a fault of the table.
std::map<std::string, std::vector<std::string>> Pov37Marks() {
  std::map<std::string, std::vector<std::string>> marks = {
      {"IncludeLines",
       {"#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n\n#include \"colors.inc\"\n"}},
      {"Union", {"#declare Shape = union {\n\tbox { <-1, -1, -1>, <1, 1, 1>\n"}},
      {"Intersection", {"#declare Shape = intersection {\n"}},
      {"Difference", {"#declare Shape = difference {\n"}},
      {"Cube", {"#declare Shape =\n\tbox { <-1, -1, -1>, <1, 1, 1>\n"}},
      {"Sphere", {"#declare Shape =\n\tsphere { <0.000000, 0.500000, 0.000000>, 1.500000 }\n"}},
      // Its four sides and its base, a solid.
      {"Pyramid", {"\tintersection {\n\t  plane { <2, 1, 0>, 0 }\n"}},
      {"Triangle", {"\ttriangle { <-2.000000, -1.500000, 0.000000>, <2.000000, -1.500000, "}},
      {"Viewpoint",
       {"camera {  /*--- Scene Viewpoint ---*/\n  location <30.000000, 2.000000, -10.000000>\n"
        "  right x*1.333333\n  up y\n  look_at <30.000000, 0.000000, 0.000000>\n}\n"}},
      {"LightSource", {"light_source { <10.000000, 20.000000, -20.000000> color White }\n"}},
      // A construction is one mesh2 block.
      {"SweepFlat", {"\tmesh2 {\n\t  vertex_vectors { "}},
      {"SweepSmooth", {"\t  normal_vectors { "}},
      {"SweepAcrossTheAxis", {"\tmesh2 {\n\t  vertex_vectors { 50,\n"}},
      {"PolygonAroundFirstNode", {"\tmesh2 {\n\t  vertex_vectors { 5,\n"}},
      {"PolygonAroundCentre", {"\tmesh2 {\n\t  vertex_vectors { 11,\n"}},
      {"Extrusion2D", {"\tmesh2 {\n\t  vertex_vectors { 20,\n"}},
      {"Extrusion3D", {"\tmesh2 {\n\t  vertex_vectors { 20,\n"}},
      {"CommentLines", {"/* The hall floor, seen from above */\n", "/* the far side */\n"}},
  };
  for (std::string axis : {"x", "y", "z"}) {
    std::string upper(1, static_cast<char>(axis[0] - 'a' + 'A'));
    marks["Cylinder" + upper] = {"\tcylinder { -" + axis + ", " + axis + ", 1\n"};
    marks["CappedCylinder" + upper] = {"\tcylinder { -" + axis + ", " + axis + ", 1\n",
                                       "}\t/* Cylinder Caps */\n\tsphere { <"};
    marks["Cone" + upper] = {"\tcone { " + axis + ", 0, -" + axis + ", 1\n"};
  }
  return marks;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The scene with its objects glowing white, so that a picture shows where they are and no
// light or shade: the 3.7 file has a gamma of its own, and the 1.0 file lights objects
// otherwise.
std::string FlatLit(std::string scene) {
  ReplaceAll(scene, "texture { color White }", "texture { color White ambient 1.0 diffuse 0.0 }");
  ReplaceAll(scene, "texture { pigment { color White } }",
             "texture { pigment { color White } finish { ambient 1 diffuse 0 } }");
  return scene;
}

// The 1.0 camera with look_at moved after up and right: POV-Ray then turns them square to the
// view, as the 3.7 camera has them.
std::string LookAtLast(std::string scene) {
  size_t at = scene.find("   look_at  <");
  if (at == std::string::npos) return scene;
  size_t end = scene.find('\n', at) + 1;
  std::string line = scene.substr(at, end - at);
  scene.erase(at, end - at);
  size_t right = scene.find("   right    <", at);
  size_t after = scene.find('\n', right) + 1;
  scene.insert(after, line);
  return scene;
}

bool Lit(const Picture& p, int x, int y) {
  const unsigned char* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
  return std::max({px[0], px[1], px[2]}) > 127;
}

// Pixels of `a` whose state (object or background) no pixel of `b` within one pixel shares.
int SilhouetteMisses(const Picture& a, const Picture& b) {
  int misses = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      bool lit = Lit(a, x, y);
      bool shared = false;
      for (int dy = -1; dy <= 1 && !shared; ++dy) {
        for (int dx = -1; dx <= 1 && !shared; ++dx) {
          int nx = x + dx, ny = y + dy;
          shared = nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && Lit(b, nx, ny) == lit;
        }
      }
      misses += !shared;
    }
  }
  return misses;
}

// Renders the flat-lit copy of `scene`, written in `language`; a 1.0 camera is squared unless
// `asWritten`.
PovRender RenderFlat(const TempDir& dir, const std::string& scene, PovLanguage language,
                     bool asWritten = false) {
  bool square = language == PovLanguage::V10 && !asWritten;
  std::string flat = FlatLit(square ? LookAtLast(scene) : scene);
  if (scene.find("#declare") != std::string::npos) {
    EXPECT_NE(flat.find("ambient 1"), std::string::npos) << "the copy is not flat-lit:\n" << flat;
  }
  WriteFile(dir.File("flat.pov"), flat);
  return RenderPov(dir.path(), "flat.pov", kWidth, kHeight, language);
}

int CountSilhouette(const Picture& picture) {
  return CountPixelsBrighterThan(picture, 127);
}

// The POV scenes of two rows, written in `language` and rendered flat-lit.
struct FlatPair {
  std::string scene[2];
  PovRender render[2];
};
FlatPair RenderFlatPair(const Statement& first, const Statement& second, PovLanguage language) {
  std::vector<std::string> args;
  if (language == PovLanguage::V37) args = kPov37;
  FlatPair pair;
  const Statement* rows[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    pair.scene[i] = MakeScene(dir, *rows[i], false, args);
    pair.render[i] = RenderFlat(dir, pair.scene[i], language);
  }
  return pair;
}

// The pixels of either picture that the other does not share within a pixel.
int SilhouettesApart(const FlatPair& pair) {
  return SilhouetteMisses(pair.render[0].picture, pair.render[1].picture) +
         SilhouetteMisses(pair.render[1].picture, pair.render[0].picture);
}

TEST_P(RenderPovScene, SceneRendersWithItsObjectInThePicture) {
  const Statement& row = GetParam();
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  std::string scene = MakeScene(dir, row, false);
  ExpectMarks(scene, row.povMarks);
  PovRender render = RenderPov(dir.path(), SceneName(false), kWidth, kHeight);
  ASSERT_EQ(render.fault, "") << render.log << "\nscene:\n" << scene;
  ASSERT_EQ(render.picture.width, kWidth);
  ASSERT_EQ(render.picture.height, kHeight);
  ExpectTheObjectInThePicture(row, render.picture, scene);
}

TEST_P(RenderPov37Scene, SceneRendersWithoutAnyWarningWithItsObjectInThePicture) {
  const Statement& row = GetParam();
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  std::string scene = MakeScene(dir, row, false, kPov37);
  auto marks = Pov37Marks();
  ASSERT_EQ(marks.count(row.name), 1u) << "no 3.7 marks for " << row.name;
  ExpectMarks(scene, marks[row.name]);
  // Not one vector of the first language, whose numbers stand apart with no commas.
  EXPECT_EQ(scene.find("< "), std::string::npos) << scene;
  PovRender render = RenderPov(dir.path(), SceneName(false), kWidth, kHeight, PovLanguage::V37);
  ASSERT_EQ(render.fault, "") << render.log << "\nscene:\n" << scene;
  EXPECT_EQ(ParseWarnings(render.log), std::vector<std::string>{}) << scene;
  ExpectTheObjectInThePicture(row, render.picture, scene);
}

// The same session in both languages puts the same shapes in the same places: the flat-lit
// pictures agree but for a pixel at the edges.
TEST_P(RenderPovSilhouette, The37PictureShowsThe10Silhouette) {
  const Statement& row = GetParam();
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir first, modern;
  std::string old = MakeScene(first, row, false);
  std::string now = MakeScene(modern, row, false, kPov37);
  PovRender oldRender = RenderFlat(first, old, PovLanguage::V10);
  PovRender nowRender = RenderFlat(modern, now, PovLanguage::V37);
  ASSERT_EQ(oldRender.fault, "") << oldRender.log;
  ASSERT_EQ(nowRender.fault, "") << nowRender.log;
  int silhouette = CountSilhouette(oldRender.picture);
  if (row.minPixels > 0) {
    EXPECT_GE(silhouette, row.minPixels) << old;
  } else {
    EXPECT_EQ(silhouette, 0);
  }
  EXPECT_EQ(SilhouetteMisses(oldRender.picture, nowRender.picture), 0)
      << "1.0 pixels " << silhouette << ", 3.7 pixels " << CountSilhouette(nowRender.picture)
      << "\n1.0:\n"
      << old << "\n3.7:\n"
      << now;
  EXPECT_EQ(SilhouetteMisses(nowRender.picture, oldRender.picture), 0);
}

TEST_P(DkbScene, SceneIsWellFormedDkb) {
  const Statement& row = GetParam();
  TempDir dir;
  std::string scene = MakeScene(dir, row, true);
  ExpectMarks(scene, row.dkbMarks);
  if (!row.dkbAbsent.empty()) {
    EXPECT_EQ(scene.find(row.dkbAbsent), std::string::npos) << scene;
  }
  EXPECT_EQ(CheckDkbScene(scene), "") << scene;
  if (!row.dkbBoxes.empty()) {
    std::vector<std::string> boxes;
    EXPECT_EQ(DkbShapeBoxes(scene, ObjectName(true), &boxes), "") << scene;
    EXPECT_EQ(boxes, row.dkbBoxes) << scene;
  }
}

// gtest names the rows by their names instead of their bytes.
void PrintTo(const Statement& row, std::ostream* out) {
  *out << row.name;
}

std::string RowName(const testing::TestParamInfo<Statement>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Statements, RenderPovScene, testing::ValuesIn(Statements()), RowName);
std::vector<Statement> Pov37Statements() {
  std::vector<Statement> rows = Statements();
  std::erase_if(rows, [](const Statement& row) { return !row.pov37; });
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Statements, RenderPov37Scene, testing::ValuesIn(Pov37Statements()),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Statements, RenderPovSilhouette, testing::ValuesIn(Pov37Statements()),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Statements, DkbScene, testing::ValuesIn(Statements()), RowName);

// The checks of the pictures themselves: a scene without its light source or with its object
// out of view must fail them, or they prove nothing.
TEST(RenderPovChecks, AnObjectOutOfViewLeavesThePictureEmpty) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  Statement row{.name = "OutOfView", .keys = Sphere("0 0 -40", "1")};
  MakeScene(dir, row, false);
  PovRender render = RenderPov(dir.path(), SceneName(false), kWidth, kHeight);
  ASSERT_EQ(render.fault, "") << render.log;
  EXPECT_EQ(CountLitPixels(render.picture), 0);
}

TEST(RenderPovChecks, WithoutALightOnlyAmbientLightIsSeen) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  Statement row{.name = "Unlit",
                .keys = Sphere("0 0 0", "2"),
                .top = "a\nv\n0 4 -12\n0 0 0\n1.333333\n\nq\n"};
  MakeScene(dir, row, false);
  PovRender render = RenderPov(dir.path(), SceneName(false), kWidth, kHeight);
  ASSERT_EQ(render.fault, "") << render.log;
  EXPECT_GE(CountLitPixels(render.picture), 300);
  EXPECT_EQ(CountPixelsBrighterThan(render.picture, kAmbientOnly), 0);
}

// A ball a tenth larger, or the 1.0 camera as it stands, must show in the silhouettes.
TEST(RenderPovChecks, SilhouettesTellAShapeOrACameraOutOfPlace) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  struct Case {
    std::string name, oldRadius, newRadius;
    bool oldCameraAsWritten;
    bool agree;
  };
  for (const Case& c : {Case{"the same ball", "1.5", "1.5", false, true},
                        Case{"a larger ball", "1.5", "1.65", false, false},
                        Case{"the 1.0 camera as it stands", "1.5", "1.5", true, false}}) {
    SCOPED_TRACE(c.name);
    TempDir first, modern;
    // Off the centre of the view, where the camera's vectors tell.
    Statement oldRow{.name = c.name, .keys = Sphere("3 1.5 0", c.oldRadius)};
    Statement newRow{.name = c.name, .keys = Sphere("3 1.5 0", c.newRadius)};
    std::string old = MakeScene(first, oldRow, false);
    std::string now = MakeScene(modern, newRow, false, kPov37);
    PovRender oldRender = RenderFlat(first, old, PovLanguage::V10, c.oldCameraAsWritten);
    PovRender nowRender = RenderFlat(modern, now, PovLanguage::V37);
    ASSERT_EQ(oldRender.fault, "") << oldRender.log;
    ASSERT_EQ(nowRender.fault, "") << nowRender.log;
    EXPECT_GE(CountSilhouette(nowRender.picture), 300);
    int misses = SilhouetteMisses(oldRender.picture, nowRender.picture) +
                 SilhouetteMisses(nowRender.picture, oldRender.picture);
    EXPECT_EQ(misses == 0, c.agree) << misses << " pixels apart";
  }
}

TEST(RenderPovChecks, AParseErrorIsAFault) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  WriteFile(dir.File("broken.pov"), "#include \"colors.inc\" \nsphere { < 0 0 0 > 1 \n");
  PovRender render = RenderPov(dir.path(), "broken.pov", kWidth, kHeight);
  EXPECT_TRUE(render.ran);
  EXPECT_NE(render.fault, "");
  EXPECT_NE(render.log.find("Parse Error"), std::string::npos) << render.log;
}

TEST(RenderPovChecks, VectorsWithoutCommasAreReadAsThreeNumbers) {
  // The light stands at < 1 -2 -3 >, in front of the ball: read as 1 - 2 and -3 it would not.
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  WriteFile(dir.File("v.pov"),
            "camera { location < 0 0 -5 > look_at < 0 0 0 > }\n"
            "light_source { < 1 -2 -3 > color red 1 green 1 blue 1 }\n"
            "sphere { < 0 0 0 > 1 texture { color red 1 green 1 blue 1 } }\n");
  PovRender render = RenderPov(dir.path(), "v.pov", kWidth, kHeight);
  ASSERT_EQ(render.fault, "") << render.log;
  EXPECT_GE(CountPixelsBrighterThan(render.picture, kAmbientOnly), 100);
}

// With capped cylinders on, a cylinder and its caps are one solid in an intersection or a
// difference too: cut by a ball that holds it whole, it is the same picture as the cylinder
// alone, in both POV languages; and the DKB file is well formed.
TEST(RenderPovCappedCylinder, InAnIntersectionWithALargeBallItRendersAsTheCylinderAlone) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  const std::string cylinder = Cylinder("x", "-3\n3\n0\n0\n1", "");
  Statement alone{.name = "alone", .keys = cylinder, .settings = "p\nc\nq\n"};
  Statement cut{
      .name = "cut", .keys = cylinder + Sphere("0 0 0", "10"), .csg = "i", .settings = "p\nc\nq\n"};
  for (PovLanguage language : {PovLanguage::V10, PovLanguage::V37}) {
    SCOPED_TRACE(language == PovLanguage::V10 ? "POV" : "POV 3.7");
    FlatPair both = RenderFlatPair(alone, cut, language);
    const PovRender& aloneRender = both.render[0];
    const PovRender& cutRender = both.render[1];
    const std::string& cutScene = both.scene[1];
    ASSERT_EQ(aloneRender.fault, "") << aloneRender.log;
    ASSERT_EQ(cutRender.fault, "") << cutRender.log << cutScene;
    if (language == PovLanguage::V37) {
      EXPECT_EQ(ParseWarnings(cutRender.log), std::vector<std::string>{}) << cutScene;
    }
    EXPECT_GE(CountSilhouette(aloneRender.picture), 300);
    EXPECT_EQ(SilhouettesApart(both), 0)
        << "cylinder alone " << CountSilhouette(aloneRender.picture) << " pixels, in the "
        << "intersection " << CountSilhouette(cutRender.picture) << "\n"
        << cutScene;
  }
  TempDir dkb;
  std::string dkbScene = MakeScene(dkb, cut, true);
  EXPECT_NE(dkbScene.find("\tunion \n\tintersection \n\t  X_Disk"), std::string::npos) << dkbScene;
  EXPECT_EQ(CheckDkbScene(dkbScene), "") << dkbScene;
}

// A 3.7 camera straight above a scene, or straight below it, renders without a warning and
// shows what a camera a thousandth off the vertical shows: the same scene, the same way round.
// A cube to the right (+x) and a ball to the far side (+z) tell a mirrored or turned picture.
TEST(RenderPovCamera, A37CameraLookingAlongYShowsWhatIsThereWithoutAWarning) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  const std::string scene = Cube("1.5 -0.5 -0.5", "2.5 0.5 0.5", "0 0 0") + Sphere("0 0 0", "1") +
                            Sphere("0 0 2.5", "0.6");
  auto viewFrom = [](const std::string& location) {
    return "a\nv\n" + location + "\n0 0 0\n1.333333\n\nl\n10 20 -20\n\nq\n";
  };
  struct Case {
    std::string name, location, offVertical;
  };
  for (const Case& c : {Case{"looking down", "0 10 0", "0 10 -0.001"},
                        Case{"looking up", "0 -10 0", "0 -10 -0.001"}}) {
    SCOPED_TRACE(c.name);
    Statement along{.name = c.name, .keys = scene, .top = viewFrom(c.location)};
    Statement off{.name = c.name, .keys = scene, .top = viewFrom(c.offVertical)};
    FlatPair both = RenderFlatPair(along, off, PovLanguage::V37);
    const PovRender& alongRender = both.render[0];
    const PovRender& offRender = both.render[1];
    ASSERT_EQ(alongRender.fault, "") << alongRender.log;
    ASSERT_EQ(offRender.fault, "") << offRender.log;
    EXPECT_EQ(ParseWarnings(alongRender.log), std::vector<std::string>{}) << both.scene[0];
    EXPECT_EQ(ParseWarnings(offRender.log), std::vector<std::string>{}) << both.scene[1];
    EXPECT_GE(CountSilhouette(offRender.picture), 500);
    EXPECT_EQ(SilhouettesApart(both), 0) << both.scene[0];
  }
}

// POV-Ray 3.7 takes the pyramid as the solid it is written as: within a sphere that holds it,
// the intersection is the pyramid alone, with no warning.
TEST(RenderPov37Solid, APyramidInAnIntersectionWithALargeSphereShowsThePyramidAlone) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  std::string pyramid = "a\np\n2\n-2\n0\n0\n1.5\n0 20 0\n\nq\n";
  Statement alone{.name = "alone", .keys = pyramid};
  Statement within{.name = "within", .keys = pyramid + Sphere("0 0 0", "100"), .csg = "i"};
  FlatPair both = RenderFlatPair(alone, within, PovLanguage::V37);
  ASSERT_EQ(both.render[0].fault, "") << both.render[0].log;
  ASSERT_EQ(both.render[1].fault, "") << both.render[1].log;
  EXPECT_EQ(ParseWarnings(both.render[1].log), std::vector<std::string>{}) << both.scene[1];
  EXPECT_GE(CountSilhouette(both.render[0].picture), 300);
  EXPECT_EQ(SilhouettesApart(both), 0) << both.scene[1];
}

// The longest number the program writes into a POV 3.7 file is the longest POV-Ray 3.7 reads:
// one digit more, and it stops with "String too long".
TEST(RenderPov37Limit, TheLongestNumberWrittenIsTheLongestPovRayReads) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  TempDir dir;
  std::string scene = MakeScene(
      dir, {.name = "far", .keys = Sphere("-9.999999999999999e247 0 0", "1")}, false, kPov37);
  const std::string mark = "sphere { <-";
  size_t at = scene.find(mark);
  ASSERT_NE(at, std::string::npos) << scene;
  at += mark.size();
  EXPECT_EQ(scene.find(',', at) - at, 255u) << scene;
  PovRender taken = RenderPov(dir.path(), SceneName(false), kWidth, kHeight, PovLanguage::V37);
  EXPECT_EQ(taken.fault, "") << taken.log;
  scene.insert(at, "9");
  WriteFile(dir.File("longer.pov"), scene);
  PovRender refused = RenderPov(dir.path(), "longer.pov", kWidth, kHeight, PovLanguage::V37);
  EXPECT_NE(refused.fault, "");
  EXPECT_NE(refused.log.find("String too long"), std::string::npos) << refused.log;
  // And the program refuses the double whose text is that long: 1e248.
  TempDir next;
  RunResult run = RunSession(
      next.path(), Session({.name = "next", .keys = Sphere("1e248 0 0", "1")}, false), kPov37);
  EXPECT_NE(run.screen.find("\nError: \"1e248\" is too large for the renderer to read\n"),
            std::string::npos);
}

// The example sessions replay from the top of the tree, with their coordinate files in examples/.
TEST(RenderPovExamples, EveryExampleSessionReplaysAndRenders) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  std::vector<std::filesystem::path> sessions;
  for (const auto& entry : std::filesystem::directory_iterator(ONDREL_EXAMPLES)) {
    if (entry.path().extension() == ".session") sessions.push_back(entry.path());
  }
  EXPECT_GE(sessions.size(), 5u);
  for (const std::filesystem::path& session : sessions) {
    std::string name = session.stem().string();
    SCOPED_TRACE(name);
    TempDir dir;
    std::filesystem::create_directory(dir.File("examples"));
    for (const auto& entry : std::filesystem::directory_iterator(ONDREL_EXAMPLES)) {
      if (entry.path().extension() == ".txt") {
        std::filesystem::copy_file(entry.path(),
                                   dir.File("examples/" + entry.path().filename().string()));
      }
    }
    RunResult run = RunSession(dir.path(), ReadFile(session.string()));
    EXPECT_EQ(run.status, 0) << run.errors;
    PovRender render = RenderPov(dir.File("examples"), name + ".pov", kWidth, kHeight);
    ASSERT_EQ(render.fault, "") << render.log;
    EXPECT_GE(CountPixelsBrighterThan(render.picture, kAmbientOnly), 1000);
  }
}

}  // namespace
