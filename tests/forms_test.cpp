// The Add menu's forms through the real binary: boxes, guards, prompts, echoes and the
// statements they leave in the scene file.
#include "forms/forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/texts.h"

namespace {

// Bar(56) and the two corners make 58 columns, the width the lines between them must match; a
// change here means changing the drawn boxes too.
const std::string kTop = "╔" + Bar(56) + "╗";
const std::string kBottom = "╚" + Bar(56) + "╝";

// Screen columns of a line: one per character, whatever its UTF-8 length.
int Columns(const std::string& line) {
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx, so masking with 0xC0 leaves 0x80 for
  // them and they are skipped. "║" is the three bytes E2 95 91 and adds one to the count. This
  // equals screen columns because the boxes use single-width characters.
  int count = 0;
  for (unsigned char c : line) count += (c & 0xC0) != 0x80;
  return count;
}

// A box as printed: its lines, then the empty line under it.
std::string Box(const std::vector<std::string>& lines) {
  // Line ends are plain "\n", as in the output of a piped session; the terminal tests at the end
  // expect "\r\n" and so do not use this.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text + "\n";
}

// Nothing pads the title here: it has to come with its own blanks, 56 columns in total, or the
// frame would not close.
std::string Heading(const std::string& title) {
  return Box({kTop, "║" + title + "║", kBottom});
}

// What every screen of the menus begins with: the form has returned when this follows.
const std::string kMenuRedraw = "\f╔";

// A form's screen from its clearing to the menu's redraw after it.
std::string FormScreen(const std::vector<std::string>& box, const std::string& dialogue) {
  // The text starts with the form feed that clears the screen and ends with the one that begins
  // the next menu. A search for it therefore fails if anything extra is printed before, inside or
  // after the dialogue.
  std::string text = "\f";
  text += Box(box);
  text += dialogue;
  text += kMenuRedraw;
  return text;
}

// The refusal ends in a prompt with no line end after it, so the menu's form feed follows
// directly. Unlike the prompt after an accepted entry, this one has no colon.
const std::string kNoFile = "Error: Scene File has not been opened\n\nPress Enter to Return ";
const std::string kNoObject = "Error: Object has not been started\n\nPress Enter to Return ";

// Sessions that end in the Add menu with the state a form needs.
const std::string kPovObject = "ff s.pov\no\nChair\nu\nqa";
// "pt" switches the renderer and "q" goes back, before "ff" opens the scene: the opening
// statements of the file are those of the renderer chosen by then. After that come the object's
// name, "u" for union, and "qa" to leave that menu and enter the Add menu.
const std::string kDkbObject = "pt\nqff s.dkb\no\nChair\nu\nqa";
const std::string kPovFile = "ff s.pov\nqa";
const std::string kDkbFile = "pt\nqff s.dkb\nqa";
const std::string kLeave = "qx\n";

// The whole expected scene file of a session with one object: the includes, the declaration with
// `body` between its braces, then the composite that places it with unit scale, no rotation and no
// translation. Tests compare the file for equality, so the trailing blanks count and a stray
// statement anywhere is caught. An empty body stands for an object to which nothing was added.
std::string PovInObject(const std::string& body, const std::string& type = "union") {
  return std::string(kPovIncludes) + "#declare Chair = \n\n  object      \n    {         \n     " +
         type + "       \n       {      \n" + body + "       } \n    }    \n\n" +
         "composite \n  {       \n   object \n     {    \n      Chair  \n" +
         "        scale     < 1.000000 1.000000 1.000000 > \n" +
         "        rotate    < 0.000000 0.000000 0.000000 > \n" +
         "        translate < 0.000000 0.000000 0.000000 > \n" +
         "        texture { color White } \n     }   \n   }     \n\n";
}

// The DKB counterpart of PovInObject. Here `type` is used twice, since DKB closes a block with a
// word: "intersection" also has to give "end_intersection".
std::string DkbInObject(const std::string& body, const std::string& type = "union") {
  return std::string(kDkbIncludes) + "#declare Chair = \n\n  object      \n\n    " + type +
         "        \n\n" + body + "    end_" + type + "   \n\n  end_object    \n\n" +
         "composite \n  object  \n    Chair    \n" +
         "      scale     < 1.000000 1.000000 1.000000 > \n" +
         "      rotate    < 0.000000 0.000000 0.000000 > \n" +
         "      translate < 0.000000 0.000000 0.000000 > \n" +
         "      texture color White end_texture \n  end_object  \nend_composite \n\n";
}

// A unit shape in POV: the brace and name lines carry the shape's own blank runs.
std::string PovShape(const std::string& brace, const std::string& name, const std::string& close,
                     const std::string& scale, const std::string& rotate,
                     const std::string& translate) {
  // The three vectors arrive as finished text with six decimals, so the caller states the exact
  // digits. Scale, rotate, translate is the order in which the renderer applies them: the unit
  // shape is sized and turned about the origin before it is moved to its place.
  return "\tintersection \n" + brace + name + "\t   scale     < " + scale + " > \n" +
         "\t   rotate    < " + rotate + " > \n" + "\t   translate < " + translate + " > \n" + close;
}

// The statement of a shape made by `lines`.
std::string DkbMade(const std::string& lines, const std::string& scale, const std::string& rotate,
                    const std::string& translate) {
  // `lines` come before the placement, so transformations they contain are applied first and the
  // placement then acts on a finished unit shape.
  return "\tintersection \n" + lines + "\t  scale     < " + scale + " > \n" + "\t  rotate    < " +
         rotate + " > \n" + "\t  translate < " + translate + " > \n" + "\tend_intersection \n\n";
}

// Five blanks follow whatever name is given; a name that needs a longer run brings the rest
// itself, as "Cube  " does with two.
std::string DkbShape(const std::string& name, const std::string& scale, const std::string& rotate,
                     const std::string& translate) {
  return DkbMade("\t  " + name + "     \n", scale, rotate, translate);
}

// DKB's disks span 0 to 1 along their axis and its cones are open double cones: the lines that
// make them the unit shapes the placement is for.
const std::string kDkbYDisk =
    "\t  Y_Disk     \n"
    "\t  translate < 0.000000 -0.500000 0.000000 > \n"
    "\t  scale     < 1.000000 2.000000 1.000000 > \n";
// Along z the disk spans 0 to 1; the translation makes that -0.5 to 0.5 and the scale of 2 makes
// it -1 to 1. A placement scale of half the length then gives the full length: half of 6 is 3, and
// -1 to 1 becomes -3 to 3.
const std::string kDkbZDisk =
    "\t  Z_Disk     \n"
    "\t  translate < 0.000000 0.000000 -0.500000 > \n"
    "\t  scale     < 1.000000 1.000000 2.000000 > \n";
// The quadric's radius equals its distance from the apex. Halving x and y gives radius 1 at
// distance 2, and moving it up by 1 puts the apex at z = 1 and that radius at z = -1. The two
// planes keep z between -1 and 1, which cuts off the second half of the double cone.
const std::string kDkbZCone =
    "\t  quadric Cone_Z scale < 0.500000 0.500000 1.000000 > translate < 0.000000 0.000000 "
    "1.000000 > end_quadric \n"
    "\t  plane < 0.000000 0.000000 1.000000 > 1.000000 end_plane \n"
    "\t  plane < 0.000000 0.000000 -1.000000 > 1.000000 end_plane \n";

// Nine blanks after the brace, the form that goes with Disk_X and Cone_X; the other shapes take
// ten. The difference is part of the expected bytes, so the two constants must not be merged.
const std::string kBrace9 = "\t  {         \n";
// Ten blanks, for the cube, the pyramid and the disks and cones along y and z.
const std::string kBrace10 = "\t  {          \n";
// Shared by the disks, the cones and the pyramid. The cube's closing line has a longer run of
// blanks and is spelled out where the cube is built.
const std::string kClose10 = "\t  }          \n\n";
// Used as the rotation of a shape that is not turned, in the digits the scene file shows.
const std::string kZero = "0.000000 0.000000 0.000000";

// What a form with a placement prints after its last value. The rotation is not repeated here, so
// a wrong rotation shows up in the scene file and not on the screen.
std::string Echo(const std::string& scale, const std::string& translate) {
  return "\nScale     = < " + scale + " >\nTranslate = < " + translate +
         " >\n\nPress Enter to Return: ";
}
// The ending of the forms that print no scale and translation: sphere, triangle, viewpoint and
// light.
const std::string kPlainReturn = "\n\nPress Enter to Return: ";

// ---------------------------------------------------------------------------------------
// The boxes, byte for byte.

const std::vector<std::string> kCubeBox = {
    kTop,
    "║ Cube Translation           ┌─────────┐<-- UR           ║",
    "║                            │         │                 ║",
    "║                            │   ─┼─   │                 ║",
    "║                            │         │                 ║",
    "║                      LL -->└─────────┘                 ║",
    kBottom,
};

// The arrow to the Y axis is made of ASCII hyphens here, while the y and z cylinders use the drawn
// "─". Both are compared byte for byte, so making them alike would break the match.
const std::vector<std::string> kXCylBox = {
    kTop,
    "║ X Cylinder Translation       _ _________               ║",
    "║                             ° °         °              ║",
    "║                            │   │         │             ║",
    "║                            │   │   ─┼─   │ <--- Y Axis ║",
    "║                            │   │         │             ║",
    "║                             °_°_________°              ║",
    "║                                                        ║",
    "║                              ^          ^              ║",
    "║                              |          |              ║",
    "║                             Lx         Rx              ║",
    kBottom,
};

// The labels follow the prompts of this form: top and bottom y, then the position on the other
// axes. The two ends may be typed in either order, as the entries further down check.
const std::vector<std::string> kYCylBox = {
    kTop,
    "║ Y Cylinder Translation       _______                   ║",
    "║                             °       °  <─── Top Y      ║",
    "║                            │°_______°│                 ║",
    "║                            │         │                 ║",
    "║                            │   ─┼─   │ <──── Bottom Y  ║",
    "║                             °_______°                  ║",
    "║                                                        ║",
    "║                                 ^                      ║",
    "║                                 |                      ║",
    "║                               X Axis                   ║",
    kBottom,
};

// One line taller than the other two cylinder boxes, so code that draws or counts lines cannot
// assume a common height.
const std::vector<std::string> kZCylBox = {
    kTop,
    "║ Z Cylinder Translation        _______                  ║",
    "║                              °│     │°                 ║",
    "║                            °  │     │  °               ║",
    "║                           │   │_____│   │ <─── Far Z   ║",
    "║                           │  °       °  │              ║",
    "║                           │°           °│              ║",
    "║                           │     ─┼─     │ <─── Close Z ║",
    "║                            °           °               ║",
    "║                              °_______°                 ║",
    "║                                  ^                     ║",
    "║                                Y Axis                  ║",
    kBottom,
};

// The base is drawn on the left and the apex on the right, and the form asks for the base first.
// The y and z cones ask for the apex first.
const std::vector<std::string> kXConeBox = {
    kTop,
    "║ X Cone Translation          __                         ║",
    "║                            │  --__                     ║",
    "║                            │      -- __                ║",
    "║                            │   ─┼─   __--  <--- Y Axis ║",
    "║                            │    __ --                  ║",
    "║                            │__--                       ║",
    "║                                                        ║",
    "║                            ^            ^              ║",
    "║                            |            |              ║",
    "║                          X Base       X Apex           ║",
    kBottom,
};

const std::vector<std::string> kYConeBox = {
    kTop,
    "║ Y Cone Translation              _      <─── Apex Y     ║",
    "║                                | |                     ║",
    "║                               |   |                    ║",
    "║                              | ─┼─ |                   ║",
    "║                             |       |                  ║",
    "║                            |_________| <─── Base Y     ║",
    "║                                                        ║",
    "║                                 ^                      ║",
    "║                                 |                      ║",
    "║                               X Axis                   ║",
    kBottom,
};

// The drawing of the y cone with other labels: the ends lie on z and the axis below is Y.
const std::vector<std::string> kZConeBox = {
    kTop,
    "║ Z Cone Translation              _      <─── Apex Z     ║",
    "║                                | |                     ║",
    "║                               |   |                    ║",
    "║                              | ─┼─ |                   ║",
    "║                             |       |                  ║",
    "║                            |_________| <─── Base Z     ║",
    "║                                                        ║",
    "║                                 ^                      ║",
    "║                                 |                      ║",
    "║                               Y Axis                   ║",
    kBottom,
};

// The same drawing and labels as the y cone under another title, so the title line is what tells
// the two boxes apart in a search.
const std::vector<std::string> kPyramBox = {
    kTop,
    "║ Pyramid Translation             _      <─── Apex Y     ║",
    "║                                | |                     ║",
    "║                               |   |                    ║",
    "║                              | ─┼─ |                   ║",
    "║                             |       |                  ║",
    "║                            |_________| <─── Base Y     ║",
    "║                                                        ║",
    "║                                 ^                      ║",
    "║                                 |                      ║",
    "║                               X Axis                   ║",
    kBottom,
};

// Forms without a picture have just a title in the frame, centred by the blanks in the string
// itself.
const std::vector<std::string> kSphereBox = {
    kTop, "║                       Add Sphere                       ║", kBottom};
const std::vector<std::string> kTriBox = {
    kTop, "║                  Add Triangular Patch                  ║", kBottom};
const std::vector<std::string> kViewBox = {
    kTop, "║                     Add Viewpoint                      ║", kBottom};
const std::vector<std::string> kLightBox = {
    kTop, "║                     Add LightSource                    ║", kBottom};

// The cylinder and cone forms are reached through their axis chooser, whose screen comes
// first; `keys` are typed in the Add menu.
const std::string kCylChooser =
    Heading("                       Add Cylinder                     ") +
    "\nEnter Type of Cylinder Desired \n\n    (X) axis cylinder    \n    (Y) axis cylinder    "
    "\n    (Z) axis cylinder  \n";
// Differs from the cylinder's chooser in the title and the noun. The trailing blanks after each
// choice are part of the screen.
const std::string kConeChooser =
    Heading("                         Add Cone                       ") +
    "\nEnter Type of Cone Desired \n\n    (X) axis cone    \n    (Y) axis cone    "
    "\n    (Z) axis cone  \n";

// One row for each form, so that the box, the missing-file and the missing-object checks run over
// the same list.
struct FormBox {
  // Appears in the failure message through SCOPED_TRACE, as the loops run many forms in one test.
  std::string name;
  // Typed in the Add menu and closed by a line end. A cylinder or cone takes two letters: the
  // first opens the axis chooser, the second picks the axis.
  std::string keys;
  // The complete box, frame lines included.
  std::vector<std::string> box;
  bool guarded;  // runs the guard of the primitives
};

// Upper and lower case letters are mixed, so the tests that use this table also show that the case
// does not matter for the keys given. The viewpoint and the light are not guarded in the same way:
// they belong outside an object and are refused inside one.
const std::vector<FormBox> kForms = {
    {"cube", "c\n", kCubeBox, true},        {"sphere", "s\n", kSphereBox, true},
    {"x cylinder", "yx\n", kXCylBox, true}, {"y cylinder", "Yy\n", kYCylBox, true},
    {"z cylinder", "yZ\n", kZCylBox, true}, {"x cone", "oX\n", kXConeBox, true},
    {"y cone", "Oy\n", kYConeBox, true},    {"z cone", "oz\n", kZConeBox, true},
    {"pyramid", "p\n", kPyramBox, true},    {"triangle", "t\n", kTriBox, true},
    {"viewpoint", "v\n", kViewBox, false},  {"light", "L\n", kLightBox, false},
};

// Checks the expected tables themselves, without running the program: a slip in a drawing is
// reported here as a width instead of as a long screen mismatch elsewhere. 58 is the 56 columns of
// the bar and the two border characters.
TEST(FormBoxes, EveryLineIsFiftyEightColumnsWide) {
  for (const FormBox& form : kForms) {
    SCOPED_TRACE(form.name);
    for (const std::string& line : form.box) EXPECT_EQ(Columns(line), 58) << line;
  }
}

// With no scene open, the missing file is reported by all twelve forms, the viewpoint and the
// light among them.
TEST(FormBoxes, EachFormDrawsItsBoxThenRefusesWithoutAFile) {
  for (const FormBox& form : kForms) {
    SCOPED_TRACE(form.name);
    TempDir dir;
    // "a" enters the Add menu straight away, the form's keys follow, the single line end answers
    // the refusal's prompt, and kLeave goes back and quits. If the form asked for a value, the
    // script would run out of step and the screen would differ.
    RunResult run = RunSession(dir.path(), "a" + form.keys + "\n" + kLeave);
    EXPECT_EQ(run.status, 0);
    // Nothing between the box and the refusal, nothing between the refusal's key and the menu.
    std::string expected = FormScreen(form.box, kNoFile);
    // A search and not a comparison, because the screen also holds the menus shown before and
    // after the form.
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
  }
}

// The state between the two others: a file is open but no object has been started, so the file
// check passes and the object check has to refuse.
TEST(FormGuard, WithoutAnObjectNothingIsAskedOrWritten) {
  for (const FormBox& form : kForms) {
    // The viewpoint and the light are accepted in this state and would read the rest of the script
    // as their values.
    if (!form.guarded) continue;
    SCOPED_TRACE(form.name);
    TempDir dir;
    RunResult run = RunSession(dir.path(), kPovFile + form.keys + "\n" + kLeave);
    std::string expected = FormScreen(form.box, kNoObject);
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
    // Opening the scene has already written the include lines; equality with them shows that the
    // form added nothing.
    EXPECT_EQ(ReadFile(dir.File("s.pov")), kPovIncludes);
  }
}

// Calls the forms directly in the test process, since the record they fill cannot be seen from the
// screen or the scene file.
TEST(FormGuard, ARefusedFormLeavesTheRecordsAsTheyWere) {
  // Plain function pointers are enough: the forms take no arguments and work on shared state,
  // which the fixture gives access to.
  void (*forms[])() = {CalcCube,  CalcSph,   CalcXCyl,  CalcYCyl, CalcZCyl, CalcXCone,
                       CalcYCone, CalcZCone, CalcPyram, CalcTri,  CalcView, CalcLight};
  // Without a file the missing file is the reason for the refusal; with one, it is the missing
  // object, or for the viewpoint and the light the open one.
  for (bool fileOpen : {false, true}) {
    for (auto form : forms) {
      // A new fixture for each form, so that neither leftover input nor open state carries over
      // from the form before.
      StateFixture state;
      // The first line end answers the refusal. The numbers behind it are bait: a form that went
      // on to ask for values would find them and change the record.
      state.UseInput("\n1 2 3 4 5 6 7 8 9\n");
      if (fileOpen) state.OpenScene("POV");
      if (fileOpen && (form == CalcView || form == CalcLight)) {
        state.file.ObjStat = "ON";  // these two refuse inside an object instead
      }
      // Each byte gets a value that depends on its position, for example byte 37 gets 259 modulo
      // 256, which is 3. In a zeroed record a form that wrote a zero would go unnoticed.
      unsigned char* raw = reinterpret_cast<unsigned char*>(&state.data);
      for (size_t i = 0; i < sizeof state.data; ++i) raw[i] = static_cast<unsigned char>(i * 7);
      // Taken after the pattern is written and before the form runs, so the comparison covers what
      // the form does and nothing else.
      POVData before = state.data;
      form();
      // Compares bytes and not fields: a field added to the record later is covered without a
      // change here, and bit patterns that are not numbers still compare equal to themselves.
      EXPECT_EQ(std::memcmp(&before, &state.data, sizeof before), 0);
      // The refusal's prompt is the last thing shown: no value was asked for.
      std::string screen = state.Screen();
      std::string tail = "\n\nPress Enter to Return ";
      // Must stop the test and not just record a failure: with a shorter screen the subtraction
      // below would wrap around and substr would throw.
      ASSERT_GE(screen.size(), tail.size());
      EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
      // In the round without a file there is no scene to read.
      if (fileOpen) {
        EXPECT_EQ(state.Scene(), kPovIncludes);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Accepted entries: prompts in order, the echo, and the statement in the scene file.

struct Entry {
  // For the failure trace; it also states the special point of the row.
  std::string name;
  std::string setup;  // ends in the Add menu
  // One letter, or two where an axis is chosen; the test adds the line end.
  std::string keys;
  std::string input;  // the typed values; the return key follows
  std::vector<std::string> box;
  std::string dialogue;  // what follows the box, up to the menu's redraw
  // Relative to the temporary directory of the run, and the same name that `setup` opens.
  std::string scenePath;
  // The complete file and not just the new statement, so text written twice or in the wrong place
  // fails too.
  std::string scene;
};

// The prompts stand next to each other because in a piped session the typed values and their line
// ends do not appear on the screen.
const std::string kCubePrompts =
    "Enter Lower Left  Close (x1 y1 z1) Enter Upper Right Far   (x2 y2 z2) "
    "Enter Rotation ( x y z ) ";

// The cube between (0, 0, 0) and (2, 4, 6), turned by 45 degrees about z. Half of each extent
// gives the scale 1, 2, 3 and the middle gives the translation, which has the same digits because
// one corner is the origin.
const std::string kPovCube123 =
    PovShape(kBrace10, "\t   Cube      \n", "\t  }            \n\n", "1.000000 2.000000 3.000000",
             "0.000000 0.000000 45.000000", "1.000000 2.000000 3.000000");

// The placements follow one rule: the scale is half the distance between the ends and the
// translation is their middle. An x cylinder from 0 to 10 with radius 3 gives scale 5, 3, 3 and x
// = 5. The corners -3 and -1 give scale 1 and middle -2. Ends typed in reverse give the same
// positive scale, and equal ends give scale 0 with the statement still written.
const std::vector<Entry> kEntries = {
    {"cube", kPovObject, "c", "0 0 0\n2 4 6\n0 0 45\n", kCubeBox,
     kCubePrompts + Echo("1.000000 2.000000 3.000000", "1.000000 2.000000 3.000000"), "s.pov",
     PovInObject(kPovCube123)},
    {"cube, corners the other way round and all on one line", kPovObject, "C",
     "2 4 6 0 0 0 0 0 45\n", kCubeBox,
     kCubePrompts + Echo("1.000000 2.000000 3.000000", "1.000000 2.000000 3.000000"), "s.pov",
     PovInObject(kPovCube123)},
    {"cube in DKB, negative corners", kDkbObject, "c", "-3 -1 0\n-1 1 0\n0 0 0\n", kCubeBox,
     kCubePrompts + Echo("1.000000 1.000000 0.000000", "-2.000000 0.000000 0.000000"), "s.dkb",
     DkbInObject(
         DkbShape("Cube  ", "1.000000 1.000000 0.000000", kZero, "-2.000000 0.000000 0.000000"))},
    {"sphere", kPovObject, "s", "1 2 3\n0.5\n", kSphereBox,
     "Enter Sphere Origin (x1 y1 z1) Enter Sphere Radius " + kPlainReturn, "s.pov",
     PovInObject("\tsphere \n\t  { < 1.000000 2.000000 3.000000 > 0.500000 }\n\n")},
    {"sphere in DKB", kDkbObject, "s", "1 2 3 -0.5\n", kSphereBox,
     "Enter Sphere Origin (x1 y1 z1) Enter Sphere Radius " + kPlainReturn, "s.dkb",
     DkbInObject("\tsphere \n\t  < 1.000000 2.000000 3.000000 > -0.500000 \n\tend_sphere \n\n")},
    {"x cylinder", kPovObject, "yx", "0\n10\n1\n2\n3\n0 0 30\n", kXCylBox,
     "Enter Left  X Coordinate Enter Right X Coordinate Enter Y Axis  Coordinate "
     "Enter Z Axis  Coordinate \nEnter Radius Enter Rotation ( x y z ) " +
         Echo("5.000000 3.000000 3.000000", "5.000000 1.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace9, "\t   Disk_X  \n", kClose10, "5.000000 3.000000 3.000000",
                          "0.000000 0.000000 30.000000", "5.000000 1.000000 2.000000"))},
    {"y cylinder, top first", kPovObject, "yy", "4\n0\n1\n2\n0.5\n0 0 0\n", kYCylBox,
     "Enter Top    Y Coordinate Enter Bottom Y Coordinate Enter X Axis   Coordinate "
     "Enter Z Axis   Coordinate \nEnter Cylinder Radius Enter Rotation ( x y z ) " +
         Echo("0.500000 2.000000 0.500000", "1.000000 2.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace10, "\t   Disk_Y    \n", kClose10, "0.500000 2.000000 0.500000",
                          kZero, "1.000000 2.000000 2.000000"))},
    {"y cylinder, bottom first", kPovObject, "yy", "0 4 1 2 0.5 0 0 0\n", kYCylBox,
     "Enter Top    Y Coordinate Enter Bottom Y Coordinate Enter X Axis   Coordinate "
     "Enter Z Axis   Coordinate \nEnter Cylinder Radius Enter Rotation ( x y z ) " +
         Echo("0.500000 2.000000 0.500000", "1.000000 2.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace10, "\t   Disk_Y    \n", kClose10, "0.500000 2.000000 0.500000",
                          kZero, "1.000000 2.000000 2.000000"))},
    {"z cylinder in DKB, ends equal", kDkbObject, "yz", "5\n5\n1\n2\n-1\n0 0 0\n", kZCylBox,
     "Enter Close Z Coordinate Enter Far   Z Coordinate Enter X Axis  Coordinate "
     "Enter Y Axis  Coordinate \nEnter Cylinder Radius Enter Rotation ( x y z ) " +
         Echo("-1.000000 -1.000000 0.000000", "1.000000 2.000000 5.000000"),
     "s.dkb",
     DkbInObject(
         DkbMade(kDkbZDisk, "-1.000000 -1.000000 0.000000", kZero, "1.000000 2.000000 5.000000"))},
    {"x cone, base first", kPovObject, "ox", "0\n4\n1\n2\n1\n0 0 0\n", kXConeBox,
     "Enter Base X Coordinate Enter Apex X Coordinate Enter Y Axis  Coordinate "
     "Enter Z Axis  Coordinate \nEnter Base Radius Enter Rotation ( x y z ) " +
         Echo("2.000000 1.000000 1.000000", "2.000000 1.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace9, "\t   Cone_X  \n", kClose10, "2.000000 1.000000 1.000000", kZero,
                          "2.000000 1.000000 2.000000"))},
    {"x cone, apex first", kPovObject, "ox", "4 0 1 2 1 0 0 0\n", kXConeBox,
     "Enter Base X Coordinate Enter Apex X Coordinate Enter Y Axis  Coordinate "
     "Enter Z Axis  Coordinate \nEnter Base Radius Enter Rotation ( x y z ) " +
         Echo("2.000000 1.000000 1.000000", "2.000000 1.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace9, "\t   Cone_X  \n", kClose10, "2.000000 1.000000 1.000000", kZero,
                          "2.000000 1.000000 2.000000"))},
    {"y cone", kPovObject, "oy", "6\n0\n1\n2\n1.5\n10 20 30\n", kYConeBox,
     "Enter Apex Y Coordinate Enter Base Y Coordinate Enter X Axis   Coordinate "
     "Enter Z Axis   Coordinate \nEnter Base Radius Enter Rotation ( x y z ) " +
         Echo("1.500000 3.000000 1.500000", "1.000000 3.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace10, "\t   Cone_Y    \n", kClose10, "1.500000 3.000000 1.500000",
                          "10.000000 20.000000 30.000000", "1.000000 3.000000 2.000000"))},
    {"z cone in DKB", kDkbObject, "oz", "6\n0\n1\n2\n1\n0 0 0\n", kZConeBox,
     "Enter Apex Z Coordinate Enter Base Z Coordinate Enter X Axis  Coordinate "
     "Enter Y Axis  Coordinate \nEnter Base Radius Enter Rotation ( x y z ) " +
         Echo("1.000000 1.000000 3.000000", "1.000000 2.000000 3.000000"),
     "s.dkb",
     DkbInObject(
         DkbMade(kDkbZCone, "1.000000 1.000000 3.000000", kZero, "1.000000 2.000000 3.000000"))},
    {"pyramid", kPovObject, "p", "4\n0\n1\n2\n1.5\n0 45 0\n", kPyramBox,
     "Enter Apex Y Coordinate Enter Base Y Coordinate Enter X Axis   Coordinate "
     "Enter Z Axis   Coordinate \nEnter Pyramid Base Radius Enter Rotation ( x y z ) " +
         Echo("1.500000 2.000000 1.500000", "1.000000 2.000000 2.000000"),
     "s.pov",
     PovInObject(PovShape(kBrace10, "\t   Pyramid   \n", kClose10, "1.500000 2.000000 1.500000",
                          "0.000000 45.000000 0.000000", "1.000000 2.000000 2.000000"))},
    // DKB has no pyramid: the refusal and its key, then the echo and the return key.
    {"pyramid in DKB", kDkbObject, "p", "4\n0\n1\n2\n1.5\n0 45 0\n\n", kPyramBox,
     "Enter Apex Y Coordinate Enter Base Y Coordinate Enter X Axis   Coordinate "
     "Enter Z Axis   Coordinate \nEnter Pyramid Base Radius Enter Rotation ( x y z ) "
     "Error: Pyramid not Supported in DKB \nPress Enter to Return " +
         Echo("1.500000 2.000000 1.500000", "1.000000 2.000000 2.000000"),
     "s.dkb", DkbInObject("")},
    {"triangle", kPovObject, "t", "0 0 0\n1 0 0\n0 1 -2.5\n", kTriBox,
     "Enter Vertex 1 (x1 y1 z1) Enter Vertex 2 (x2 y2 z2) Enter Vertex 3 (x3 y3 z3) " +
         kPlainReturn,
     "s.pov",
     PovInObject("\ttriangle \n\t  { < 0.000000 0.000000 0.000000 > \n"
                 "\t    < 1.000000 0.000000 0.000000 > \n"
                 "\t    < 0.000000 1.000000 -2.500000 > \n\t  }      \n\n")},
    {"viewpoint", kPovFile, "v", "0 2 -10\n0 0 0\n1.333\n", kViewBox,
     "Enter Viewpoint Location (x y z) Enter Center of Interest (x y z) Enter Aspect Ratio " +
         kPlainReturn,
     "s.pov",
     std::string(kPovIncludes) +
         "camera \t\t\t\t\t\t/*--- Scene Viewpoint ---*/ \n  { \n"
         "   location < 0.000000 2.000000 -10.000000 > \n"
         "   look_at  < 0.000000 0.000000 0.000000 > \n   up       < 0.0 1.0 0.0 > \n"
         "   right    < 1.333000 0.0 0.0 > \n  } \n\n"},
    {"viewpoint in DKB, aspect below zero", kDkbFile, "v", "1 2 3 4 5 6 -1\n", kViewBox,
     "Enter Viewpoint Location (x y z) Enter Center of Interest (x y z) Enter Aspect Ratio " +
         kPlainReturn,
     "s.dkb",
     std::string(kDkbIncludes) +
         "view_point \t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"
         "  location < 1.000000 2.000000 3.000000 > \n"
         "  look_at  < 4.000000 5.000000 6.000000 > \n  up       < 0.0 1.0 0.0 > \n"
         "  right    < -1.000000 0.0 0.0 > \nend_view_point \n\n"},
    {"light", kPovFile, "l", "10 20 -30\n", kLightBox,
     "Enter Lightsource Location (x y z) " + kPlainReturn, "s.pov",
     std::string(kPovIncludes) +
         "object \t\t\t\t\t\t/*--- Light Source ---*/ \n  {                              \n"
         "   light_source { < 10.000000 20.000000 -30.000000 > color White } \n"
         "  }                              \n\n"},
    {"light in DKB", kDkbFile, "l", "10 20 -30\n", kLightBox,
     "Enter Lightsource Location (x y z) " + kPlainReturn, "s.dkb",
     std::string(kDkbIncludes) +
         "object \t\t\t\t\t\t/*--- Light Source ---*/ \n"
         "  sphere    < 0.0 0.0 0.0 > 1.0 end_sphere \n"
         "    translate < 10.000000 20.000000 -30.000000 >       \n"
         "  light_source                      \n  texture  color White  end_texture \n"
         "end_object                          \n\n"},
};

// Runs each row through the real program and checks both results: the dialogue on the screen and
// the file on disk.
TEST(FormEntry, PromptsEchoAndStatementOfEachForm) {
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    TempDir dir;
    RunResult run =
        RunSession(dir.path(), entry.setup + entry.keys + "\n" + entry.input + "\n" + kLeave);
    EXPECT_EQ(run.status, 0);
    // The dialogue is compared as one run of text, so the order of the prompts matters and an
    // extra or missing prompt fails.
    std::string expected = FormScreen(entry.box, entry.dialogue);
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
    EXPECT_EQ(ReadFile(dir.File(entry.scenePath)), entry.scene);
  }
}

// With caps on, the form goes from the radius straight to the echo, and the statement has a zero
// rotation. A sphere with the cylinder's radius sits at each end: an x cylinder from 0 to 10 at y
// = 1, z = 2 with radius 3 gets spheres at (0, 1, 2) and (10, 1, 2).
TEST(FormEntry, ACappedCylinderAsksNoRotationAndIsNeverTurned) {
  // The cube leaves a rotation behind; the capped cylinder after it must not take it over.
  struct Row {
    std::string name;
    std::string setup;
    // The chooser letter and the axis letter.
    std::string keys;
    // The two ends, the two other coordinates and the radius. There are no rotation values; if the
    // form asked for one, it would take the return key and the leaving keys as its input.
    std::string input;
    std::vector<std::string> box;
    // Ends with the radius prompt; the echo must follow it directly.
    std::string prompts;
    std::string echo;
    std::string scenePath;
    // Holds the cube first and then the cylinder with its caps, as they were added.
    std::string scene;
  };
  // The cube added before the cylinder, with the 45 degrees that must not reappear in the
  // statement after it.
  std::string cubeDkb = DkbShape("Cube  ", "1.000000 2.000000 3.000000",
                                 "0.000000 0.000000 45.000000", "1.000000 2.000000 3.000000");
  // One row for each axis, because the axis decides which coordinate of the cap centres takes the
  // two ends.
  std::vector<Row> rows = {
      {"x cylinder", kPovObject, "yx", "0\n10\n1\n2\n3\n", kXCylBox,
       "Enter Left  X Coordinate Enter Right X Coordinate Enter Y Axis  Coordinate "
       "Enter Z Axis  Coordinate \nEnter Radius ",
       Echo("5.000000 3.000000 3.000000", "5.000000 1.000000 2.000000"), "s.pov",
       PovInObject(kPovCube123 +
                   PovShape(kBrace9, "\t   Disk_X  \n", kClose10, "5.000000 3.000000 3.000000",
                            kZero, "5.000000 1.000000 2.000000") +
                   "\tsphere { < 0.000000 1.000000 2.000000 > 3.000000 }\t/* Cylinder Caps */\n"
                   "\tsphere { < 10.000000 1.000000 2.000000 > 3.000000 }\n\n")},
      // The top end goes to the second end point, so it carries the second cap.
      {"y cylinder in DKB", kDkbObject, "yy", "4 0 1 2 0.5\n", kYCylBox,
       "Enter Top    Y Coordinate Enter Bottom Y Coordinate Enter X Axis   Coordinate "
       "Enter Z Axis   Coordinate \nEnter Cylinder Radius ",
       Echo("0.500000 2.000000 0.500000", "1.000000 2.000000 2.000000"), "s.dkb",
       DkbInObject(
           cubeDkb +
           DkbMade(kDkbYDisk, "0.500000 2.000000 0.500000", kZero, "1.000000 2.000000 2.000000") +
           "\tsphere < 1.000000 0.000000 2.000000 > 0.500000 end_sphere"
           "\t/* Cylinder Caps */\n"
           "\tsphere < 1.000000 4.000000 2.000000 > 0.500000 end_sphere\n\n")},
      {"z cylinder", kPovObject, "yz", "0\n6\n1\n2\n1\n", kZCylBox,
       "Enter Close Z Coordinate Enter Far   Z Coordinate Enter X Axis  Coordinate "
       "Enter Y Axis  Coordinate \nEnter Cylinder Radius ",
       Echo("1.000000 1.000000 3.000000", "1.000000 2.000000 3.000000"), "s.pov",
       PovInObject(kPovCube123 +
                   PovShape(kBrace10, "\t   Disk_Z    \n", kClose10, "1.000000 1.000000 3.000000",
                            kZero, "1.000000 2.000000 3.000000") +
                   "\tsphere { < 1.000000 2.000000 0.000000 > 1.000000 }\t/* Cylinder Caps */\n"
                   "\tsphere { < 1.000000 2.000000 6.000000 > 1.000000 }\n\n")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // Typed from the main menu before the scene is opened; the "q" returns there, where `setup`
    // expects to start.
    std::string capsOn = "pc\nq";
    // The setup ends in the Add menu, and each form returns to it, so the cube and the cylinder
    // can follow one another. The empty line after the cube's rotation is the key for its return
    // prompt.
    RunResult run = RunSession(dir.path(), capsOn + row.setup + "c\n0 0 0\n2 4 6\n0 0 45\n\n" +
                                               row.keys + "\n" + row.input + "\n" + kLeave);
    EXPECT_EQ(run.status, 0);
    std::string expected = FormScreen(row.box, row.prompts + row.echo);
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
    EXPECT_EQ(ReadFile(dir.File(row.scenePath)), row.scene);
  }
}

// In an intersection or a difference the caps, members of their own, would cut the cylinder
// down to nothing: there the cylinder and its caps are one union member; the sphere after
// them is a member as before.
TEST(FormEntry, ACappedCylinderInAnIntersectionOrADifferenceIsOneMember) {
  // Keys, values and return key in one string, so that several forms can be strung together in a
  // row.
  const std::string xCylinder = "yx\n0\n10\n1\n2\n3\n\n";
  // Radius 10 about the first end of the cylinder. It is added after the cylinder to check that
  // the union has been closed again and the next shape is not drawn into it.
  const std::string ball = "s\n0 1 2\n10\n\n";
  // The same text as for a capped cylinder in a union object; the rows below wrap it and change
  // nothing inside.
  const std::string povCylinder =
      PovShape(kBrace9, "\t   Disk_X  \n", kClose10, "5.000000 3.000000 3.000000", kZero,
               "5.000000 1.000000 2.000000") +
      "\tsphere { < 0.000000 1.000000 2.000000 > 3.000000 }\t/* Cylinder Caps */\n"
      "\tsphere { < 10.000000 1.000000 2.000000 > 3.000000 }\n\n";
  // The x disk gets the same treatment as the y and z disks above: its span of 0 to 1 becomes -1
  // to 1 before the placement.
  const std::string dkbCylinder =
      DkbMade(
          "\t  X_Disk     \n\t  translate < -0.500000 0.000000 0.000000 > \n"
          "\t  scale     < 2.000000 1.000000 1.000000 > \n",
          "5.000000 3.000000 3.000000", kZero, "5.000000 1.000000 2.000000") +
      "\tsphere < 0.000000 1.000000 2.000000 > 3.000000 end_sphere\t/* Cylinder Caps */\n"
      "\tsphere < 10.000000 1.000000 2.000000 > 3.000000 end_sphere\n\n";
  // The 3.7 output writes the sphere on one line with commas between the numbers, unlike the older
  // statements.
  const std::string pov37Ball = "\tsphere { <0.000000, 1.000000, 2.000000>, 10.000000 }\n";
  // Takes the place of the composite in the 3.7 output: the declared name in an object statement,
  // with the colour inside a pigment.
  const std::string pov37Instance =
      "object {\n  Chair\n  scale <1.000000, 1.000000, 1.000000>\n"
      "  rotate <0.000000, 0.000000, 0.000000>\n  translate <0.000000, 0.000000, 0.000000>\n"
      "  texture { pigment { color White } }\n}\n\n";
  struct Row {
    std::string name;
    // Extra command line arguments for the program; an empty list runs it with its default output.
    std::vector<std::string> args;
    std::string setup;  // to the Add menu with the capped cylinders on and the object open
    // The forms to fill in, each with its values and return key.
    std::string keys;
    std::string scenePath;
    std::string scene;
  };
  // The intersection rows add the ball after the cylinder, which shows where the union ends; the
  // difference rows hold the cylinder alone.
  const std::vector<Row> rows = {
      {"POV intersection",
       {},
       "pc\nqff s.pov\no\nChair\ni\nqa",
       xCylinder + ball,
       "s.pov",
       PovInObject("\tunion {\n" + povCylinder + "\t}\n\n" +
                       "\tsphere \n\t  { < 0.000000 1.000000 2.000000 > 10.000000 }\n\n",
                   "intersection")},
      {"POV difference",
       {},
       "pc\nqff s.pov\no\nChair\nd\nqa",
       xCylinder,
       "s.pov",
       PovInObject("\tunion {\n" + povCylinder + "\t}\n\n", "difference")},
      {"DKB intersection",
       {},
       "pc\nqpt\nqff s.dkb\no\nChair\ni\nqa",
       xCylinder + ball,
       "s.dkb",
       DkbInObject(
           "\tunion \n" + dkbCylinder + "\tend_union \n\n" +
               "\tsphere \n\t  < 0.000000 1.000000 2.000000 > 10.000000 \n\tend_sphere \n\n",
           "intersection")},
      {"DKB difference",
       {},
       "pc\nqpt\nqff s.dkb\no\nChair\nd\nqa",
       xCylinder,
       "s.dkb",
       DkbInObject("\tunion \n" + dkbCylinder + "\tend_union \n\n", "difference")},
      {"POV 3.7 intersection",
       {"--pov", "3.7"},
       "pc\nqff s.pov\no\nChair\ni\nqa",
       xCylinder + ball,
       "s.pov",
       std::string(kPov37Includes) + "#declare Chair = intersection {\n\tunion {\n" +
           kPov37CappedXCyl + "\t}\n" + pov37Ball + "}\n\n" + pov37Instance},
      // Alone in its object, the one member is the declaration.
      {"POV 3.7 difference",
       {"--pov", "3.7"},
       "pc\nqff s.pov\no\nChair\nd\nqa",
       xCylinder,
       "s.pov",
       std::string(kPov37Includes) + "#declare Chair =\n\tunion {\n" + kPov37CappedXCyl +
           "\t}\n\n" + pov37Instance},
  };
  // The screen is not compared here; the subject is the nesting of the statements in the file.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    RunResult run = RunSession(dir.path(), row.setup + row.keys + kLeave, row.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.File(row.scenePath)), row.scene);
  }
}

// Every renderer stops at a camera whose location is its look-at point, as the file gives them
// (to six decimals, and within POV-Ray's epsilon): both points are asked again, the rest of the
// line dropped, and only the viewpoint taken in the end is written.
TEST(FormEntry, AViewpointThatLooksAtItsOwnLocationIsRefusedAndBothPointsAskedAgain) {
  // The pair of prompts is repeated in full after each refusal, even though it is the second point
  // that completes the clash.
  const std::string prompts = "Enter Viewpoint Location (x y z) Enter Center of Interest (x y z) ";
  // Starts with a line end because the prompt before it leaves the cursor on its line.
  const std::string refusal = "\nError: the viewpoint cannot look at its own location\n";
  // The entry accepted in the end, the same in each row: two points and the aspect ratio. The
  // ratio is typed once, as the refusal comes before its prompt.
  const std::string good = "0 2 -10\n0 0 0\n1.5\n";
  struct Row {
    std::string name;
    std::vector<std::string> args;
    std::string setup;
    std::string refused;  // the typed points refused, each pair on a line of its own
    // Must equal the number of pairs in `refused`, since the expected dialogue is built by
    // repeating the prompts and the message this many times.
    int refusals;
    std::string scenePath;
    // Preceded in the file by the include lines of the renderer.
    std::string camera;  // the one statement written
  };
  // The accepted viewpoint in each of the three output forms; the aspect ratio 1.5 appears in the
  // `right` line.
  const std::string povCamera =
      "camera \t\t\t\t\t\t/*--- Scene Viewpoint ---*/ \n  { \n"
      "   location < 0.000000 2.000000 -10.000000 > \n"
      "   look_at  < 0.000000 0.000000 0.000000 > \n   up       < 0.0 1.0 0.0 > \n"
      "   right    < 1.500000 0.0 0.0 > \n  } \n\n";
  const std::string dkbCamera =
      "view_point \t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"
      "  location < 0.000000 2.000000 -10.000000 > \n"
      "  look_at  < 0.000000 0.000000 0.000000 > \n  up       < 0.0 1.0 0.0 > \n"
      "  right    < 1.500000 0.0 0.0 > \nend_view_point \n\n";
  // In 3.7 the aspect ratio is a factor on the x vector, and the closing brace ends the statement
  // without a word of its own.
  const std::string pov37Camera =
      "camera {  /*--- Scene Viewpoint ---*/\n  location <0.000000, 2.000000, -10.000000>\n"
      "  right x*1.500000\n  up y\n  look_at <0.000000, 0.000000, 0.000000>\n}\n\n";
  // The extra 7 and 9 on the refused lines would become the first coordinate of the next location
  // if the rest of the line were kept. In the third row 0.0000001 and -0.0000004 both round to
  // zero at six decimals. In the last row the points differ by 0.000009, which six decimals do
  // show, and are still refused as too close.
  const std::vector<Row> rows = {
      {"POV, the same point",
       {},
       kPovFile,
       "1 2 3\n1 2 3 7\n",
       1,
       "s.pov",
       kPovIncludes + povCamera},
      {"DKB, the same point on one line, twice",
       {},
       kDkbFile,
       "1 2 3 1 2 3\n-4 0 0 -4 0 0 9\n",
       2,
       "s.dkb",
       kDkbIncludes + dkbCamera},
      {"POV 3.7, points that are the same to six decimals",
       {"--pov", "3.7"},
       kPovFile,
       "0 0 0\n0.0000001 0 -0.0000004\n",
       1,
       "s.pov",
       kPov37Includes + pov37Camera},
      {"POV, points nearer than POV-Ray tells apart",
       {},
       kPovFile,
       "5 5 5\n5 5.000009 5\n",
       1,
       "s.pov",
       kPovIncludes + povCamera},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    RunResult run =
        RunSession(dir.path(), row.setup + "v\n" + row.refused + good + "\n" + kLeave, row.args);
    EXPECT_EQ(run.status, 0);
    // Built from the counts: one set of prompts and message for each refusal, then the accepted
    // round, which goes on to the aspect ratio.
    std::string dialogue;
    for (int i = 0; i < row.refusals; ++i) dialogue += prompts + refusal;
    dialogue += prompts + "Enter Aspect Ratio " + kPlainReturn;
    EXPECT_NE(run.screen.find(FormScreen(kViewBox, dialogue)), std::string::npos) << run.screen;
    // Equality with a single camera shows that a refused pair leaves no trace in the file.
    EXPECT_EQ(ReadFile(dir.File(row.scenePath)), row.camera);
  }
}

// The refused prompt is asked again from its first value, and values accepted by earlier prompts
// are kept.
TEST(FormEntry, ANonNumberIsRefusedAndItsPromptAskedAgain) {
  struct Row {
    std::string name;
    std::string keys;
    std::string input;
    // Begins at the first prompt. The test does not look at the box, so text before the prompt is
    // not checked here.
    std::string dialogue;
  };
  // In the cube row "0 0" is read, "zero" is refused and the 7 is dropped with its line; the next
  // line gives the whole corner again, hence the scale of 1, 2, 3. In the cylinder row just the
  // radius is repeated. Its prompt starts with a line end, which is why an empty line appears
  // after the message.
  std::vector<Row> rows = {
      {"cube corner", "c", "0 0 zero 7\n0 0 0\n2 4 6\n0 0 45\n",
       "Enter Lower Left  Close (x1 y1 z1) \nError: \"zero\" is not a number\n" + kCubePrompts +
           Echo("1.000000 2.000000 3.000000", "1.000000 2.000000 3.000000")},
      {"cylinder radius", "yx", "0\n10\n1\n2\nwide\n3\n0 0 0\n",
       "Enter Left  X Coordinate Enter Right X Coordinate Enter Y Axis  Coordinate "
       "Enter Z Axis  Coordinate \nEnter Radius \nError: \"wide\" is not a number\n"
       "\nEnter Radius Enter Rotation ( x y z ) " +
           Echo("5.000000 3.000000 3.000000", "5.000000 1.000000 2.000000")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    RunResult run =
        RunSession(dir.path(), kPovObject + row.keys + "\n" + row.input + "\n" + kLeave);
    // The menu's redraw is appended to make sure the form ends after this dialogue and asks for
    // nothing more.
    EXPECT_NE(run.screen.find(row.dialogue + kMenuRedraw), std::string::npos) << run.screen;
  }
}

// ---------------------------------------------------------------------------------------
// Refusals of the triangle, viewpoint and light forms.

TEST(FormRefusal, TrianglesOnlyInAUnionAndViewpointsAndLightsOnlyOutsideObjects) {
  // The counterpart of the accepted entries: the same forms in a state in which they must refuse.
  struct Row {
    std::string name;
    std::string setup;
    std::string keys;
    std::vector<std::string> box;
    // The message with its return prompt, which is the whole dialogue as no value may be asked
    // for.
    std::string message;
    std::string scene;
  };
  // The triangle needs an open object, so its two rows vary the type of the object; the viewpoint
  // and the light are tried in a union, where the fact that an object is open is the reason.
  std::vector<Row> rows = {
      {"triangle in an intersection", "ff s.pov\no\nChair\ni\nqa", "t", kTriBox,
       "Error: Triangle only allowed within 'union' CSG \n\nPress Enter to Return ",
       PovInObject("", "intersection")},
      {"triangle in a difference", "ff s.pov\no\nChair\nd\nqa", "t", kTriBox,
       "Error: Triangle only allowed within 'union' CSG \n\nPress Enter to Return ",
       PovInObject("", "difference")},
      {"viewpoint in an object", kPovObject, "v", kViewBox,
       "Error: Viewpoint not allowed inside object\n\nPress Enter to Return ", PovInObject("")},
      {"light in an object", kPovObject, "l", kLightBox,
       "Error: LightSource not allowed inside object\n\nPress Enter to Return ", PovInObject("")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // The first line end closes the command and the second answers the refusal's prompt.
    RunResult run = RunSession(dir.path(), row.setup + row.keys + "\n\n" + kLeave);
    std::string expected = FormScreen(row.box, row.message);
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
    // The object is still closed and placed when the program ends, so the expected file is an
    // object with an empty body and not just the includes.
    EXPECT_EQ(ReadFile(dir.File("s.pov")), row.scene);
  }
}

// ---------------------------------------------------------------------------------------
// The axis choosers.

TEST(AxisChooser, OtherKeysReturnToTheAddMenuSilently) {
  // Keys that name no axis lead back to the menu without a message or a prompt for a key.
  struct Row {
    std::string keys;
    std::string chooser;
    // The chooser shows the typed key on the screen; for a bare line end nothing is shown.
    std::string echoed;
  };
  // "oq" checks that a "q" typed in the chooser is used up there: it returns to the Add menu, and
  // the "q" of kLeave is still needed to go further.
  std::vector<Row> rows = {{"yw", kCylChooser, "w"},  {"y\n", kCylChooser, ""},
                           {"Y1", kCylChooser, "1"},  {"oq", kConeChooser, "q"},
                           {"o\n", kConeChooser, ""}, {"Oa", kConeChooser, "a"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    TempDir dir;
    RunResult run = RunSession(dir.path(), kPovObject + row.keys + "\n" + kLeave);
    // The menu's redraw follows the echoed key directly, which leaves no room for an error text or
    // a form's box.
    std::string expected = "\f" + row.chooser + row.echoed + kMenuRedraw;
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
    EXPECT_EQ(ReadFile(dir.File("s.pov")), PovInObject(""));
  }
}

// Covers the three axes of both choosers in lower and upper case, twelve sessions in all.
TEST(AxisChooser, EachAxisKeyInEitherCaseStartsItsForm) {
  struct Row {
    std::string keys;
    std::string chooser;
    std::vector<std::string> box;
  };
  std::vector<Row> rows = {
      {"yx", kCylChooser, kXCylBox},   {"yX", kCylChooser, kXCylBox},
      {"yy", kCylChooser, kYCylBox},   {"yY", kCylChooser, kYCylBox},
      {"yz", kCylChooser, kZCylBox},   {"yZ", kCylChooser, kZCylBox},
      {"ox", kConeChooser, kXConeBox}, {"oX", kConeChooser, kXConeBox},
      {"oy", kConeChooser, kYConeBox}, {"oY", kConeChooser, kYConeBox},
      {"oz", kConeChooser, kZConeBox}, {"oZ", kConeChooser, kZConeBox},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    TempDir dir;
    // No object: the form's own guard refuses after its box.
    RunResult run = RunSession(dir.path(), kPovFile + row.keys + "\n\n" + kLeave);
    // substr(1) is the axis letter as typed, in its own case, which the chooser echoes. The form
    // then clears the screen and draws its box, so FormScreen brings the next form feed.
    std::string expected = "\f" + row.chooser + row.keys.substr(1) + FormScreen(row.box, kNoObject);
    EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
  }
}

// ---------------------------------------------------------------------------------------
// The fields a form leaves alone.

TEST(FormFields, TheSphereChangesOnlyItsCentreAndRadius) {
  StateFixture state;
  // The centre, the radius and the empty line for the return prompt.
  state.UseInput("1 2 3\n0.5\n\n");
  state.OpenScene("POV");
  // Together with the open scene this lets the form past its guard without going through the
  // object menu.
  state.file.ObjStat = "ON";
  unsigned char* raw = reinterpret_cast<unsigned char*>(&state.data);
  // As in the refusal test, a pattern by position makes a write to another field visible, even a
  // write of zero.
  for (size_t i = 0; i < sizeof state.data; ++i) raw[i] = static_cast<unsigned char>(i * 5);
  // The expected record starts as a copy of the pattern and gets the four values the form may set.
  // The rest has to keep the pattern, so a change to, say, a rotation or a scale would fail the
  // comparison.
  POVData expected = state.data;
  expected.x1 = 1;
  expected.y1 = 2;
  expected.z1 = 3;
  expected.radius = 0.5;
  CalcSph();
  EXPECT_EQ(std::memcmp(&expected, &state.data, sizeof expected), 0);
}

// ---------------------------------------------------------------------------------------
// On a terminal.

TEST(FormTerminal, TypedNumbersAreEchoedAndTheReturnKeyIsANewKey) {
  // Runs the program on a pseudo-terminal, where keys act one at a time, typed text is echoed and
  // lines end in "\r\n". The piped sessions cannot show this.
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "Chair"));
  // Three single keys with no line end: leave the menu the helper ends in, enter the Add menu,
  // start the cube.
  pty.Send("qac");
  ASSERT_TRUE(pty.WaitFor("Enter Lower Left  Close (x1 y1 z1) "));
  // Both corners on one line: the second prompt is served from what is left of it.
  pty.Send("0 0 0 2 4 6\r");
  // The echo of the typed line, which is absent from the piped screens.
  ASSERT_TRUE(pty.WaitFor("0 0 0 2 4 6"));
  // The two prompts in one piece, with nothing typed between them, show that the second corner was
  // taken from the line already entered.
  ASSERT_TRUE(pty.WaitFor("Enter Upper Right Far   (x2 y2 z2) Enter Rotation ( x y z ) "));
  // "\r" is what the Enter key sends on a terminal.
  pty.Send("0 0 45\r");
  ASSERT_TRUE(
      pty.WaitFor("Scale     = < 1.000000 2.000000 3.000000 >\r\n"
                  "Translate = < 1.000000 2.000000 3.000000 >\r\n\r\n"
                  "Press Enter to Return: "));
  // The line end that finished the rotation is not the return key: "c" is, so it does not
  // start a second cube from the Add menu.
  pty.Send("c");
  // Waits until the menu is back before typing on, so that "qx" goes to the menu and not to the
  // form.
  ASSERT_TRUE(pty.WaitFor("Add Objects"));
  ASSERT_TRUE(pty.WaitFor("Chair (union)"));
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  // The box title may occur once on the whole screen; a second one after it would mean that the
  // "c" had started another cube.
  size_t first = pty.Screen().find("Cube Translation");
  EXPECT_EQ(pty.Screen().find("Cube Translation", first + 1), std::string::npos);
  // The file confirms it: one cube in the object and nothing else.
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovInObject(kPovCube123));
}

// Two prompts follow each other in this case, and each has to wait for a key of its own.
TEST(FormTerminal, ThePyramidRefusalInDkbTakesItsOwnKey) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  // The renderer is switched before the scene is opened, as in kDkbObject. On a terminal the
  // letters need no line ends; "\r" is sent just after typed names and numbers.
  pty.Send("ptqff");
  ASSERT_TRUE(pty.WaitFor("Enter Scene Filename "));
  pty.Send("s.dkb\roChair\ru");
  ASSERT_TRUE(pty.WaitFor("Chair (union)"));
  pty.Send("qap");
  ASSERT_TRUE(pty.WaitFor("Enter Apex Y Coordinate "));
  // The eight values on one line: apex 4, base 0, x 1, z 2, radius 1.5 and a zero rotation. The
  // later prompts are served from it.
  pty.Send("4 0 1 2 1.5 0 0 0\r");
  ASSERT_TRUE(pty.WaitFor("Error: Pyramid not Supported in DKB \r\nPress Enter to Return "));
  // This key belongs to the refusal. The echo is awaited afterwards, with its own prompt still
  // open.
  pty.Send(" ");
  ASSERT_TRUE(
      pty.WaitFor("Translate = < 1.000000 2.000000 2.000000 >\r\n\r\n"
                  "Press Enter to Return: "));
  // The second key answers the return prompt, after which the menu with the object's name comes
  // back.
  pty.Send(" ");
  ASSERT_TRUE(pty.WaitFor("Chair (union)"));
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  // The refused pyramid leaves the object empty, though its placement was computed and shown.
  EXPECT_EQ(ReadFile(dir.File("s.dkb")), DkbInObject(""));
}

}  // namespace
