// The cone forms, one form for three axes, and the pyramid form, which is the Y cone's.
#include "console/console.h"
#include "console/screen.h"
#include "forms/formkit.h"
#include "forms/forms.h"

namespace {

// Each row must fill the 56 columns that AxialForm expects of a sketch line. Count columns and not
// bytes when editing: in UTF-8 a box-drawing character such as ┼ takes three bytes but one column.
// AxialForm holds only a span over these rows, so they need the static storage they have here.
constexpr std::string_view kXConeDiagram[] = {
    " X Cone Translation          __                         ",
    "                            │  --__                     ",
    "                            │      -- __                ",
    "                            │   ─┼─   __--  <--- Y Axis ",
    "                            │    __ --                  ",
    "                            │__--                       ",
    "                                                        ",
    "                            ^            ^              ",
    "                            |            |              ",
    "                          X Base       X Apex           ",
};

// The upright sketch of the Y and Z cones and the pyramid; only the caption, the base
// label and the axis label differ.
constexpr std::string_view kUpright2 = "                                | |                     ";
constexpr std::string_view kUpright3 = "                               |   |                    ";
// The ┼ stands in the same column as the caret and stem rows, so the arrow under the sketch points
// at it; shift one and the others must follow.
constexpr std::string_view kUpright4 = "                              | ─┼─ |                   ";
constexpr std::string_view kUpright5 = "                             |       |                  ";
constexpr std::string_view kEmpty = "                                                        ";
constexpr std::string_view kCaret = "                                 ^                      ";
constexpr std::string_view kStem = "                                 |                      ";

// The shared rows appear here by name, so an edit to one of them changes the Y cone, Z cone and
// pyramid sketches together.
constexpr std::string_view kYConeDiagram[] = {
    " Y Cone Translation              _      <─── Apex Y     ",
    kUpright2,
    kUpright3,
    kUpright4,
    kUpright5,
    "                            |_________| <─── Base Y     ",
    kEmpty,
    kCaret,
    kStem,
    "                               X Axis                   ",
};

constexpr std::string_view kZConeDiagram[] = {
    " Z Cone Translation              _      <─── Apex Z     ",
    kUpright2,
    kUpright3,
    kUpright4,
    kUpright5,
    "                            |_________| <─── Base Z     ",
    kEmpty,
    kCaret,
    kStem,
    "                               Y Axis                   ",
};

constexpr std::string_view kPyramDiagram[] = {
    " Pyramid Translation             _      <─── Apex Y     ",
    kUpright2,
    kUpright3,
    kUpright4,
    kUpright5,
    "                            |_________| <─── Base Y     ",
    kEmpty,
    kCaret,
    kStem,
    "                               X Axis                   ",
};

// The first language's pyramid is the union of triangles of shapes2.inc; the later one is
// written as a solid, and DKB has none.
std::string_view PyramidNote() {
  return FileIsOn() && SceneLang() == Lang::POV ? NoInsideWarning() : "";
}

// The apex always goes to the second end point and the base to the first; the X cone asks
// for the base first, the others for the apex.
const AxialForm kXCone{kXConeDiagram,
                       {{{"Enter Base X Coordinate ", &POVData::x1},
                         {"Enter Apex X Coordinate ", &POVData::x2},
                         {"Enter Y Axis  Coordinate ", &POVData::y1},
                         {"Enter Z Axis  Coordinate ", &POVData::z1},
                         {"\nEnter Base Radius ", &POVData::radius}}},
                       odAXCone,
                       false};

// RunAxialForm asks the prompts in array order and stores each number through its member pointer:
// typing 5 and then 0 gives y2 = 5 and y1 = 0. The form sets the axis position in x1 and z1 only,
// leaving x2 and z2 as they were when the writer starts. The closing false means that the rotation
// is asked whatever CapCyl holds.
const AxialForm kYCone{kYConeDiagram,
                       {{{"Enter Apex Y Coordinate ", &POVData::y2},
                         {"Enter Base Y Coordinate ", &POVData::y1},
                         {"Enter X Axis   Coordinate ", &POVData::x1},
                         {"Enter Z Axis   Coordinate ", &POVData::z1},
                         {"\nEnter Base Radius ", &POVData::radius}}},
                       odAYCone,
                       false};

// The pointers all have the same type, so a swapped pair still compiles and would silently turn
// the cone over. Here z2 must stay with the apex and z1 with the base.
const AxialForm kZCone{kZConeDiagram,
                       {{{"Enter Apex Z Coordinate ", &POVData::z2},
                         {"Enter Base Z Coordinate ", &POVData::z1},
                         {"Enter X Axis  Coordinate ", &POVData::x1},
                         {"Enter Y Axis  Coordinate ", &POVData::y1},
                         {"\nEnter Base Radius ", &POVData::radius}}},
                       odAZCone,
                       false};

const AxialForm kPyram{kPyramDiagram,
                       {{{"Enter Apex Y Coordinate ", &POVData::y2},
                         {"Enter Base Y Coordinate ", &POVData::y1},
                         {"Enter X Axis   Coordinate ", &POVData::x1},
                         {"Enter Z Axis   Coordinate ", &POVData::z1},
                         {"\nEnter Pyramid Base Radius ", &POVData::radius}}},
                       [] { AddPyramid(); },
                       false,
                       PyramidNote};

}  // namespace

// ChooseAxis picks the form by key minus 'X', so 'Y' gives index 1 and CalcYCone; the array must
// stay in X, Y, Z order. A key outside that range returns with no form run. The title's 25 + 8 +
// 23 makes its 56 columns.
void CalcCone() {
  ChooseAxis({Padded(25, "Add Cone", 23),
              "\nEnter Type of Cone Desired \n"
              "\n    (X) axis cone    "
              "\n    (Y) axis cone    "
              "\n    (Z) axis cone  \n",
              {CalcXCone, CalcYCone, CalcZCone}});
}

void CalcXCone() {
  RunAxialForm(kXCone);
}
void CalcYCone() {
  RunAxialForm(kYCone);
}
void CalcZCone() {
  RunAxialForm(kZCone);
}
void CalcPyram() {
  RunAxialForm(kPyram);
}

// The echo of the placement follows the refusal all the same.
int AddPyramid() {
  int written = odAPyram();
  std::string why = WhyNoPyramid();
  if (!why.empty()) {
    Print("Error: " + why + "\n");
    Print("Press Enter to Return ");
    GetKey();
  }
  return written;
}
