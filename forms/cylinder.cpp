// The cylinder forms: one form, three axes.
#include "console/screen.h"
#include "forms/formkit.h"
#include "forms/forms.h"

namespace {

// Describes the cylinder forms as constant tables and runs them through the form kit. CalcCyl
// offers the choice of axis and passes on one function for each, which gives its own table to
// RunAxialForm. A table joins a diagram, the prompts with the POVData member that each answer
// belongs to, and the odlib function for that axis, so a prompt or its target is changed in the
// table.
constexpr std::string_view kXCylDiagram[] = {
    " X Cylinder Translation       _ _________               ",
    "                             ° °         °              ",
    "                            │   │         │             ",
    "                            │   │   ─┼─   │ <--- Y Axis ",
    "                            │   │         │             ",
    "                             °_°_________°              ",
    "                                                        ",
    "                              ^          ^              ",
    "                              |          |              ",
    "                             Lx         Rx              ",
};

// The box characters take more than one byte each in UTF-8, so rows are lined up by the columns
// seen, not by the length of the string.
constexpr std::string_view kYCylDiagram[] = {
    " Y Cylinder Translation       _______                   ",
    "                             °       °  <─── Top Y      ",
    "                            │°_______°│                 ",
    "                            │         │                 ",
    "                            │   ─┼─   │ <──── Bottom Y  ",
    "                             °_______°                  ",
    "                                                        ",
    "                                 ^                      ",
    "                                 |                      ",
    "                               X Axis                   ",
};

// Seen obliquely along z, so the axis arrow has no "|" under its head.
constexpr std::string_view kZCylDiagram[] = {
    " Z Cylinder Translation        _______                  ",
    "                              °│     │°                 ",
    "                            °  │     │  °               ",
    "                           │   │_____│   │ <─── Far Z   ",
    "                           │  °       °  │              ",
    "                           │°           °│              ",
    "                           │     ─┼─     │ <─── Close Z ",
    "                            °           °               ",
    "                              °_______°                 ",
    "                                  ^                     ",
    "                                Y Axis                  ",
};

// The Y form asks for the top end first; it goes to the second end point.
const AxialForm kXCyl{kXCylDiagram,
                      {{{"Enter Left  X Coordinate ", &POVData::x1},
                        {"Enter Right X Coordinate ", &POVData::x2},
                        {"Enter Y Axis  Coordinate ", &POVData::y1},
                        {"Enter Z Axis  Coordinate ", &POVData::z1},
                        {"\nEnter Radius ", &POVData::radius}}},
                      odAXCyl,
                      true};

// The member pointer, not the place of the row, ties an answer to its end point: top 5 and bottom
// 2 belong in y2 = 5 and y1 = 2. The axis position has x1 and z1 alone; no row here names x2 or
// z2.
const AxialForm kYCyl{kYCylDiagram,
                      {{{"Enter Top    Y Coordinate ", &POVData::y2},
                        {"Enter Bottom Y Coordinate ", &POVData::y1},
                        {"Enter X Axis   Coordinate ", &POVData::x1},
                        {"Enter Z Axis   Coordinate ", &POVData::z1},
                        {"\nEnter Cylinder Radius ", &POVData::radius}}},
                      odAYCyl,
                      true};

// Here the order of the questions and of the end points agree, as in the X form: close 1 and far 4
// belong in z1 = 1 and z2 = 4.
const AxialForm kZCyl{kZCylDiagram,
                      {{{"Enter Close Z Coordinate ", &POVData::z1},
                        {"Enter Far   Z Coordinate ", &POVData::z2},
                        {"Enter X Axis  Coordinate ", &POVData::x1},
                        {"Enter Y Axis  Coordinate ", &POVData::y1},
                        {"\nEnter Cylinder Radius ", &POVData::radius}}},
                      odAZCyl,
                      true};

}  // namespace

// The functions stand in the order of the menu's lines, X, Y, Z. Nothing in the list names its
// axis, so both must be reordered together.
void CalcCyl() {
  ChooseAxis({Padded(23, "Add Cylinder", 21),
              "\nEnter Type of Cylinder Desired \n"
              "\n    (X) axis cylinder    "
              "\n    (Y) axis cylinder    "
              "\n    (Z) axis cylinder  \n",
              {CalcXCyl, CalcYCyl, CalcZCyl}});
}

// Takes no arguments, so that the axis menu can hold it as a plain function; the table it runs
// stays private to the unnamed namespace.
void CalcXCyl() {
  RunAxialForm(kXCyl);
}
void CalcYCyl() {
  RunAxialForm(kYCyl);
}
void CalcZCyl() {
  RunAxialForm(kZCyl);
}
