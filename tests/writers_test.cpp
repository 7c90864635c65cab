// The primitive, viewpoint and light statements: exact bytes in both scene file types and
// the placement the writers leave in the data record.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/ondrel.h"
#include "forms/forms.h"
#include "support/harness.h"
#include "support/texts.h"

namespace {

// Marks the placement fields, so a field the writer should not touch shows it kept this.
constexpr double kUntouched = 99;

using Field = double POVData::*;
using Expected = std::vector<std::pair<Field, double>>;

// One case of the table that Rows() builds and that several tests run. Rows are filled by
// position, so a new member in the middle shifts the meaning of each row; result stands last so
// that rows wrapped in NoResult can leave it out.
struct Row {
  // Shown in the failure trace, but also read by PrimitivesDoNotTestTheObject, which picks the
  // pyramid rows by the start of this text. Renaming those rows changes what that test covers.
  std::string name;
  std::string format;
  // Goes into the CapCyl setting: with "ON" the cylinder rows expect two spheres after the
  // cylinder, with "OFF" none.
  std::string capCyl;
  std::function<void(POVData&)> set;  // the values a form would have stored
  std::function<int()> call;          // the writer; -1 for those without a result
  std::string text;                   // what it appends to an open scene file
  Expected fields;                    // what it leaves in the data record, written or not
  // Doubles as a marker: a value of 0 or more tells the tests that the writer reports success, so
  // that they also check the result it gives when it refuses. -1 has to stay the value that
  // NoResult returns.
  int result = -1;
};

// Runs before a writer is called. A row can then list a field as kUntouched to prove that the
// writer left it alone, which a plain zero could not show, as zero is also a placement a writer
// may store.
void MarkPlacement(POVData& d) {
  for (Field f :
       {&POVData::xScale, &POVData::yScale, &POVData::zScale, &POVData::xMidpt, &POVData::yMidpt,
        &POVData::zMidpt, &POVData::xTrans, &POVData::yTrans, &POVData::zTrans}) {
    d.*f = kUntouched;
  }
}

// Stores the two points as given, without sorting them. Rows rely on this to hand a writer
// reversed or equal ends.
void SetBox(POVData& d, double x1, double y1, double z1, double x2, double y2, double z2) {
  d.x1 = x1, d.y1 = y1, d.z1 = z1, d.x2 = x2, d.y2 = y2, d.z2 = z2;
}

void SetRotation(POVData& d, double x, double y, double z) {
  d.xRot = x, d.yRot = y, d.zRot = z;
}

// Lists scale and translation but no midpoints, because the shapes differ in which midpoints they
// store; rows add those by With. Both vectors need three elements, as the indexing is not checked.
Expected Placement(std::vector<double> scale, std::vector<double> trans) {
  return {{&POVData::xScale, scale[0]}, {&POVData::yScale, scale[1]}, {&POVData::zScale, scale[2]},
          {&POVData::xTrans, trans[0]}, {&POVData::yTrans, trans[1]}, {&POVData::zTrans, trans[2]}};
}

// `fields` with `more` added; a field in both takes its value from `more`.
Expected With(Expected fields, const Expected& more) {
  for (const auto& [field, value] : more) {
    // The old entry has to go first: with two entries for one field, ExpectFields would compare it
    // with both values and one would fail. With(kXCylFields, {{&POVData::x2, 0}}) drops x2 = 10
    // and appends x2 = 0.
    std::erase_if(fields, [field](const auto& entry) { return entry.first == field; });
    fields.emplace_back(field, value);
  }
  return fields;
}

// Turns a writer without a result into the int() call that Row holds. The writer is a template
// argument, so each instantiation is a plain function with nothing to capture.
template <void (*Writer)()>
int NoResult() {
  Writer();
  return -1;
}

// The cube of the corners (0, 0, 0) and (2, 4, 6), turned 45 degrees about z.
constexpr const char* kPovCube =
    "\tintersection \n"
    "\t  {          \n"
    "\t   Cube      \n"
    "\t   scale     < 1.000000 2.000000 3.000000 > \n"
    "\t   rotate    < 0.000000 0.000000 45.000000 > \n"
    "\t   translate < 1.000000 2.000000 3.000000 > \n"
    "\t  }            \n\n";
// The same numbers as in kPovCube: the scale is half of each edge, 2/2, 4/2 and 6/2, and the
// translation is the midpoint of the corners, here also 1, 2, 3. What differs is the bracketing
// and the spacing, which are compared byte for byte.
constexpr const char* kDkbCube =
    "\tintersection \n"
    "\t  Cube       \n"
    "\t  scale     < 1.000000 2.000000 3.000000 > \n"
    "\t  rotate    < 0.000000 0.000000 45.000000 > \n"
    "\t  translate < 1.000000 2.000000 3.000000 > \n"
    "\tend_intersection \n\n";

// The X cylinder from x 0 to x 10 on the axis y 1, z 2, radius 3.
constexpr const char* kPovXCyl =
    "\tintersection \n"
    "\t  {         \n"
    "\t   Disk_X  \n"
    "\t   scale     < 5.000000 3.000000 3.000000 > \n"
    "\t   rotate    < 0.000000 0.000000 0.000000 > \n"
    "\t   translate < 5.000000 1.000000 2.000000 > \n"
    "\t  }          \n\n";
// X_Disk runs from 0 to 1. Moving it by -0.5 and scaling by 2 gives -1 to 1, the span of the POV
// disk; scaling by 5 and moving by 5 then gives 0 to 10. The order of the lines matters, as each
// transformation works on the result of the one before.
constexpr const char* kDkbXCyl =
    "\tintersection \n"
    "\t  X_Disk     \n"
    "\t  translate < -0.500000 0.000000 0.000000 > \n"
    "\t  scale     < 2.000000 1.000000 1.000000 > \n"
    "\t  scale     < 5.000000 3.000000 3.000000 > \n"
    "\t  rotate    < 0.000000 0.000000 0.000000 > \n"
    "\t  translate < 5.000000 1.000000 2.000000 > \n"
    "\tend_intersection \n\n";

void SetXCyl(POVData& d) {
  // The second point's y and z differ from the axis on purpose: the writer has to ignore 7 and 8
  // and replace them by the axis coordinates 1 and 2, as kXCylFields expects.
  SetBox(d, 0, 1, 2, 10, 7, 8);  // y2, z2 as an earlier form left them
  d.radius = 3;
  SetRotation(d, 0, 0, 0);
}

// The half length is (10 - 0) / 2 = 5 and the radius 3 scales the other two directions. The x
// midpoint is stored, while the y and z midpoints must still carry the mark, since the axis gives
// those positions directly.
const Expected kXCylFields = With(Placement({5, 3, 3}, {5, 1, 2}), {{&POVData::xMidpt, 5},
                                                                    {&POVData::yMidpt, kUntouched},
                                                                    {&POVData::zMidpt, kUntouched},
                                                                    {&POVData::y2, 1},
                                                                    {&POVData::z2, 2},
                                                                    {&POVData::x2, 10}});

// Y and Z shapes: ends 1 and 5 on the axis, the axis through the first point's other two
// coordinates, radius 2, turned 10 20 30.
void SetAxisShape(POVData& d, int axis) {
  // The coordinates along the axis are placeholders that the next two lines overwrite. With axis 1
  // the points become (-1, 1, -3) and (7, 5, 9); with another value, z is the axis and they become
  // (-1, -2, 1) and (7, 8, 5). What is left of 7, 8 and 9 must not reach the text.
  SetBox(d, -1, -2, -3, 7, 8, 9);
  (axis == 1 ? d.y1 : d.z1) = 1;
  (axis == 1 ? d.y2 : d.z2) = 5;
  // Equal to the half length (5 - 1) / 2, so the scale comes out as 2 in all three directions.
  d.radius = 2;
  SetRotation(d, 10, 20, 30);
}

// The opening brace and the name come from the caller because their trailing spaces differ between
// shapes, and the tests compare exact bytes. The rotation is fixed, so this fits the rows set by
// SetAxisShape or SetXCone.
std::string PovShape(const std::string& brace, const std::string& name, const std::string& scale,
                     const std::string& trans) {
  return "\tintersection \n" + brace + name + "\t   scale     < " + scale + " > \n" +
         "\t   rotate    < 10.000000 20.000000 30.000000 > \n" + "\t   translate < " + trans +
         " > \n" + "\t  }          \n\n";
}

// DKB's disks span 0 to 1 along their axis and its cones are open double cones: the lines
// that make them the unit shapes the placement is for.
constexpr const char* kDkbYDisk =
    "\t  Y_Disk     \n"
    "\t  translate < 0.000000 -0.500000 0.000000 > \n"
    "\t  scale     < 1.000000 2.000000 1.000000 > \n";
// The same two steps along z: 0 to 1 becomes -0.5 to 0.5 and then -1 to 1.
constexpr const char* kDkbZDisk =
    "\t  Z_Disk     \n"
    "\t  translate < 0.000000 0.000000 -0.500000 > \n"
    "\t  scale     < 1.000000 1.000000 2.000000 > \n";
// Moving the quadric by 1 puts its apex at x 1, and the planes keep the part from x -1 to 1. At x
// -1 the distance from the apex is 2, which the cross scale of 0.5 turns into radius 1, so the
// result is a unit cone.
constexpr const char* kDkbXCone =
    "\t  quadric Cone_X scale < 1.000000 0.500000 0.500000 > translate < 1.000000 0.000000 "
    "0.000000 > end_quadric \n"
    "\t  plane < 1.000000 0.000000 0.000000 > 1.000000 end_plane \n"
    "\t  plane < -1.000000 0.000000 0.000000 > 1.000000 end_plane \n";
// The X cone's construction with y as the axis: apex at y 1, radius 1 at y -1.
constexpr const char* kDkbYCone =
    "\t  quadric Cone_Y scale < 0.500000 1.000000 0.500000 > translate < 0.000000 1.000000 "
    "0.000000 > end_quadric \n"
    "\t  plane < 0.000000 1.000000 0.000000 > 1.000000 end_plane \n"
    "\t  plane < 0.000000 -1.000000 0.000000 > 1.000000 end_plane \n";
constexpr const char* kDkbZCone =
    "\t  quadric Cone_Z scale < 0.500000 0.500000 1.000000 > translate < 0.000000 0.000000 "
    "1.000000 > end_quadric \n"
    "\t  plane < 0.000000 0.000000 1.000000 > 1.000000 end_plane \n"
    "\t  plane < 0.000000 0.000000 -1.000000 > 1.000000 end_plane \n";

// The name argument may hold several lines, as kDkbYDisk and kDkbXCone do. They have to stand
// before the placement, since they build the unit shape about the origin; scaling and rotation
// come next, so the shape turns about its own centre before it is moved into place.
std::string DkbShape(const std::string& name, const std::string& scale, const std::string& trans) {
  return "\tintersection \n" + name + "\t  scale     < " + scale + " > \n" +
         "\t  rotate    < 10.000000 20.000000 30.000000 > \n" + "\t  translate < " + trans +
         " > \n" + "\tend_intersection \n\n";
}

// POV-Ray 3.7: the primitive opened by `head`, with the placement of SetAxisShape's rotation.
std::string NativeShape(const std::string& head, const std::string& scale,
                        const std::string& trans) {
  // The head must leave its brace open, because the closing brace is added here after the
  // placement. Unlike the older languages, vectors take commas and no blank line follows the
  // statement.
  return head + "\t  scale <" + scale + ">\n" + "\t  rotate <10.000000, 20.000000, 30.000000>\n" +
         "\t  translate <" + trans + ">\n" + "\t}\n";
}

constexpr const char* kYScale = "2.000000 2.000000 2.000000";
// x and z come from the first point, y is the middle of the ends, (1 + 5) / 2 = 3.
constexpr const char* kYTrans = "-1.000000 3.000000 -3.000000";
constexpr const char* kZScale = "2.000000 2.000000 2.000000";
// Here z is the middle of the ends, (1 + 5) / 2 = 3, and x and y come from the first point.
constexpr const char* kZTrans = "-1.000000 -2.000000 3.000000";
// Names the y midpoint alone, which the Y cylinders, Y cones and pyramids share. Rows that also
// pin the x and z midpoints or the second point add them by With. This and the next constant are
// built from functions when the program starts, in the order they stand in.
const Expected kYFields = With(Placement({2, 2, 2}, {-1, 3, -3}), {{&POVData::yMidpt, 3}});
const Expected kZFields = With(Placement({2, 2, 2}, {-1, -2, 3}), {{&POVData::zMidpt, 3}});

// The cone from base x 0 to apex x 4 on the axis y 1, z 2, radius 1.
void SetXCone(POVData& d) {
  // The second point's y and z are 0, away from the axis at 1 and 2. The expected translation 2,
  // 1, 2 shows that the axis is taken from the first point, and x 0 to 4 gives half length and
  // midpoint 2.
  SetBox(d, 0, 1, 2, 4, 0, 0);
  d.radius = 1;
  SetRotation(d, 10, 20, 30);
}

// A viewpoint off the axes; its look_at z rounds to zero.
void SetView(POVData& d) {
  d.LocX = 0, d.LocY = 2, d.LocZ = -10;
  // Six decimals are written, so 1e-7 has to appear as 0.000000, and the aspect ratio 1.333333333
  // below as 1.333333.
  d.AtX = 0.25, d.AtY = 0, d.AtZ = 1e-7;
  d.aspect = 1.333333333;
}

// A viewpoint row: location, look-at point and aspect ratio as the form stores them.
Row ViewRow(const std::string& name, const std::string& format, std::array<double, 7> v,
            const std::string& text) {
  // Captured by value, because the setter runs long after this function has returned. The array
  // holds the location in 0 to 2, the look-at point in 3 to 5 and the aspect ratio in 6.
  auto set = [v](POVData& d) {
    d.LocX = v[0], d.LocY = v[1], d.LocZ = v[2];
    d.AtX = v[3], d.AtY = v[4], d.AtZ = v[5];
    d.aspect = v[6];
  };
  // The list of fields is empty, so no placement is checked for a camera, and 0 is the result of a
  // camera that was written.
  return {name, format, "OFF", set, odAView, text, {}, 0};
}

// A POV-Ray 3.7 camera; `sky` is its sky line or "".
std::string Pov37Camera(const std::string& location, const std::string& aspect,
                        const std::string& sky, const std::string& lookAt) {
  // The sky text is inserted as it is, so the caller has to supply its indentation and line end.
  // It stands before look_at, because POV-Ray applies the camera's items in order and look_at uses
  // the sky set by then.
  return "camera {  /*--- Scene Viewpoint ---*/\n  location <" + location + ">\n  right x*" +
         aspect + "\n  up y\n" + sky + "  look_at <" + lookAt + ">\n}\n\n";
}

// Builds the whole table anew on each call. The rows don't depend on one another, as each test
// gives each row its own StateFixture, so they can be added or moved freely.
std::vector<Row> Rows() {
  auto cube = [](POVData& d) {
    SetBox(d, 0, 0, 0, 2, 4, 6);
    SetRotation(d, 0, 0, 45);
  };
  // A cube stores all three midpoints, whereas the X cylinder stores the x midpoint alone.
  const Expected cubeFields =
      With(Placement({1, 2, 3}, {1, 2, 3}),
           {{&POVData::xMidpt, 1}, {&POVData::yMidpt, 2}, {&POVData::zMidpt, 3}});
  // Serves the rows without caps too: the capping comes from the capCyl column, not from the
  // values set here.
  auto xCylCapped = [](POVData& d) { SetXCyl(d); };
  auto xCylReversed = [](POVData& d) {
    SetXCyl(d);
    // The half length must still come out as +5 and the midpoint as 5, so the cylinder's own text
    // is unchanged. The caps follow the order of the points, and so the one at x 10 is expected
    // first.
    d.x1 = 10, d.x2 = 0;
  };
  return {
      {"cube POV", "POV", "OFF", cube, NoResult<odACube>, kPovCube, cubeFields},
      {"cube DKB", "DKB", "OFF", cube, NoResult<odACube>, kDkbCube, cubeFields},
      {"cube corners reversed", "POV", "OFF",
       [](POVData& d) {
         // Each difference is now negative, (0 - 2) / 2 = -1 for x, yet the text and the fields
         // have to match those of the cube with its corners in order: the scale takes the size of
         // the difference without its sign.
         SetBox(d, 2, 4, 6, 0, 0, 0);
         SetRotation(d, 0, 0, 45);
       },
       NoResult<odACube>, kPovCube, cubeFields},
      {"cube at negative x, flat in y", "DKB", "OFF",
       [](POVData& d) {
         // x from -3 to -1 gives scale 1 and midpoint -2. Equal y values give scale 0, which is
         // written as it is, and z from 0.5 down to -0.5 gives scale 0.5 and midpoint 0.
         SetBox(d, -3, 5, 0.5, -1, 5, -0.5);
         SetRotation(d, 1, 2, 3);
       },
       NoResult<odACube>,
       "\tintersection \n"
       "\t  Cube       \n"
       "\t  scale     < 1.000000 0.000000 0.500000 > \n"
       "\t  rotate    < 1.000000 2.000000 3.000000 > \n"
       "\t  translate < -2.000000 5.000000 0.000000 > \n"
       "\tend_intersection \n\n",
       Placement({1, 0, 0.5}, {-2, 5, 0})},

      {"sphere DKB", "DKB", "OFF",
       [](POVData& d) {
         // A sphere takes its centre from the first point and its radius directly. The second
         // point holds other numbers to show that it is not read, and all nine marked fields but
         // the midpoints, which are not listed, are checked to be unchanged.
         SetBox(d, 1, 2, 3, 7, 8, 9);
         d.radius = 0.5;
       },
       NoResult<odASph>,
       "\tsphere \n"
       "\t  < 1.000000 2.000000 3.000000 > 0.500000 \n"
       "\tend_sphere \n\n",
       Placement({kUntouched, kUntouched, kUntouched}, {kUntouched, kUntouched, kUntouched})},
      {"sphere POV", "POV", "OFF",
       [](POVData& d) {
         SetBox(d, 1, 2, 3, 7, 8, 9);
         d.radius = 0.5;
       },
       NoResult<odASph>,
       "\tsphere \n"
       "\t  { < 1.000000 2.000000 3.000000 > 0.500000 }\n\n",
       Placement({kUntouched, kUntouched, kUntouched}, {kUntouched, kUntouched, kUntouched})},

      {"X cylinder capped POV", "POV", "ON", xCylCapped, NoResult<odAXCyl>,
       std::string(kPovXCyl) +
           "\tsphere { < 0.000000 1.000000 2.000000 > 3.000000 }\t/* Cylinder Caps */\n"
           "\tsphere { < 10.000000 1.000000 2.000000 > 3.000000 }\n\n",
       kXCylFields},
      {"X cylinder capped DKB", "DKB", "ON", xCylCapped, NoResult<odAXCyl>,
       std::string(kDkbXCyl) +
           "\tsphere < 0.000000 1.000000 2.000000 > 3.000000 end_sphere\t/* Cylinder Caps */\n"
           "\tsphere < 10.000000 1.000000 2.000000 > 3.000000 end_sphere\n\n",
       kXCylFields},
      {"X cylinder uncapped POV", "POV", "OFF", xCylCapped, NoResult<odAXCyl>, kPovXCyl,
       kXCylFields},
      {"X cylinder uncapped DKB", "DKB", "OFF", xCylCapped, NoResult<odAXCyl>, kDkbXCyl,
       kXCylFields},
      {"X cylinder ends reversed", "POV", "ON", xCylReversed, NoResult<odAXCyl>,
       std::string(kPovXCyl) +
           "\tsphere { < 10.000000 1.000000 2.000000 > 3.000000 }\t/* Cylinder Caps */\n"
           "\tsphere { < 0.000000 1.000000 2.000000 > 3.000000 }\n\n",
       With(kXCylFields, {{&POVData::x2, 0}})},
      {"Y cylinder POV", "POV", "OFF", [](POVData& d) { SetAxisShape(d, 1); }, NoResult<odAYCyl>,
       PovShape("\t  {          \n", "\t   Disk_Y    \n", kYScale, kYTrans),
       With(kYFields, {{&POVData::x2, -1},
                       {&POVData::z2, -3},
                       {&POVData::y2, 5},
                       {&POVData::xMidpt, kUntouched},
                       {&POVData::zMidpt, kUntouched}})},
      {"Y cylinder DKB capped", "DKB", "ON", [](POVData& d) { SetAxisShape(d, 1); },
       NoResult<odAYCyl>,
       DkbShape(kDkbYDisk, kYScale, kYTrans) +
           "\tsphere < -1.000000 1.000000 -3.000000 > 2.000000 end_sphere\t/* Cylinder Caps */\n"
           "\tsphere < -1.000000 5.000000 -3.000000 > 2.000000 end_sphere\n\n",
       With(kYFields, {{&POVData::x2, -1}, {&POVData::z2, -3}})},
      {"Z cylinder POV capped", "POV", "ON", [](POVData& d) { SetAxisShape(d, 2); },
       NoResult<odAZCyl>,
       PovShape("\t  {          \n", "\t   Disk_Z    \n", kZScale, kZTrans) +
           "\tsphere { < -1.000000 -2.000000 1.000000 > 2.000000 }\t/* Cylinder Caps */\n"
           "\tsphere { < -1.000000 -2.000000 5.000000 > 2.000000 }\n\n",
       With(kZFields, {{&POVData::x2, -1},
                       {&POVData::y2, -2},
                       {&POVData::z2, 5},
                       {&POVData::xMidpt, kUntouched},
                       {&POVData::yMidpt, kUntouched}})},
      {"Z cylinder DKB", "DKB", "OFF", [](POVData& d) { SetAxisShape(d, 2); }, NoResult<odAZCyl>,
       DkbShape(kDkbZDisk, kZScale, kZTrans),
       With(kZFields, {{&POVData::x2, -1}, {&POVData::y2, -2}})},
      {"Y cylinder DKB", "DKB", "OFF", [](POVData& d) { SetAxisShape(d, 1); }, NoResult<odAYCyl>,
       DkbShape(kDkbYDisk, kYScale, kYTrans),
       With(kYFields, {{&POVData::x2, -1}, {&POVData::z2, -3}})},
      {"Z cylinder DKB capped", "DKB", "ON", [](POVData& d) { SetAxisShape(d, 2); },
       NoResult<odAZCyl>,
       DkbShape(kDkbZDisk, kZScale, kZTrans) +
           "\tsphere < -1.000000 -2.000000 1.000000 > 2.000000 end_sphere\t/* Cylinder Caps */\n"
           "\tsphere < -1.000000 -2.000000 5.000000 > 2.000000 end_sphere\n\n",
       With(kZFields, {{&POVData::x2, -1}, {&POVData::y2, -2}})},

      {"X cone POV", "POV", "OFF", SetXCone, NoResult<odAXCone>,
       PovShape("\t  {         \n", "\t   Cone_X  \n", "2.000000 1.000000 1.000000",
                "2.000000 1.000000 2.000000"),
       With(Placement({2, 1, 1}, {2, 1, 2}),
            {{&POVData::xMidpt, 2}, {&POVData::yMidpt, kUntouched}, {&POVData::y2, 0}})},
      {"X cone DKB, apex and base swapped", "DKB", "OFF",
       [](POVData& d) {
         SetXCone(d);
         // With the ends exchanged the half length and the midpoint are both still 2, so the text
         // is the same as for ends in the usual order.
         d.x1 = 4, d.x2 = 0;
       },
       NoResult<odAXCone>,
       DkbShape(kDkbXCone, "2.000000 1.000000 1.000000", "2.000000 1.000000 2.000000"),
       Placement({2, 1, 1}, {2, 1, 2})},
      {"Y cone POV", "POV", "OFF", [](POVData& d) { SetAxisShape(d, 1); }, NoResult<odAYCone>,
       PovShape("\t  {          \n", "\t   Cone_Y    \n", kYScale, kYTrans),
       With(kYFields, {{&POVData::x2, 7}, {&POVData::z2, 9}})},
      {"Y cone DKB", "DKB", "OFF", [](POVData& d) { SetAxisShape(d, 1); }, NoResult<odAYCone>,
       DkbShape(kDkbYCone, kYScale, kYTrans), kYFields},
      {"Z cone POV", "POV", "OFF", [](POVData& d) { SetAxisShape(d, 2); }, NoResult<odAZCone>,
       PovShape("\t  {          \n", "\t   Cone_Z    \n", kZScale, kZTrans), kZFields},
      {"Z cone DKB, ends equal, radius negative", "DKB", "OFF",
       [](POVData& d) {
         SetAxisShape(d, 2);
         // Equal ends give a half length of 0 and a midpoint of 1. The radius goes into the scale
         // with its sign, so x and y are expected as -1.5, unlike a length, which loses its sign.
         d.z2 = 1;
         d.radius = -1.5;
       },
       NoResult<odAZCone>,
       DkbShape(kDkbZCone, "-1.500000 -1.500000 0.000000", "-1.000000 -2.000000 1.000000"),
       Placement({-1.5, -1.5, 0}, {-1, -2, 1})},

      {"pyramid POV", "POV", "OFF", [](POVData& d) { SetAxisShape(d, 1); }, odAPyram,
       PovShape("\t  {          \n", "\t   Pyramid   \n", kYScale, kYTrans),
       With(kYFields, {{&POVData::xMidpt, kUntouched}, {&POVData::zMidpt, kUntouched}}), 0},

      // POV-Ray 3.7: its own primitives, vectors with commas, the same placement.
      {"cube POV 3.7", "POV 3.7", "OFF", cube, NoResult<odACube>,
       "\tbox { <-1, -1, -1>, <1, 1, 1>\n"
       "\t  scale <1.000000, 2.000000, 3.000000>\n"
       "\t  rotate <0.000000, 0.000000, 45.000000>\n"
       "\t  translate <1.000000, 2.000000, 3.000000>\n"
       "\t}\n",
       cubeFields},
      {"sphere POV 3.7", "POV 3.7", "OFF",
       [](POVData& d) {
         SetBox(d, 1, 2, 3, 7, 8, 9);
         d.radius = 0.5;
       },
       NoResult<odASph>, "\tsphere { <1.000000, 2.000000, 3.000000>, 0.500000 }\n",
       Placement({kUntouched, kUntouched, kUntouched}, {kUntouched, kUntouched, kUntouched})},
      {"X cylinder capped POV 3.7", "POV 3.7", "ON", xCylCapped, NoResult<odAXCyl>,
       kPov37CappedXCyl, kXCylFields},
      {"Y cylinder POV 3.7", "POV 3.7", "OFF", [](POVData& d) { SetAxisShape(d, 1); },
       NoResult<odAYCyl>,
       NativeShape("\tcylinder { -y, y, 1\n", "2.000000, 2.000000, 2.000000",
                   "-1.000000, 3.000000, -3.000000"),
       With(kYFields, {{&POVData::x2, -1}, {&POVData::z2, -3}})},
      {"Z cylinder POV 3.7 capped", "POV 3.7", "ON", [](POVData& d) { SetAxisShape(d, 2); },
       NoResult<odAZCyl>,
       NativeShape("\tcylinder { -z, z, 1\n", "2.000000, 2.000000, 2.000000",
                   "-1.000000, -2.000000, 3.000000") +
           "\tsphere { <-1.000000, -2.000000, 1.000000>, 2.000000 }\t/* Cylinder Caps */\n"
           "\tsphere { <-1.000000, -2.000000, 5.000000>, 2.000000 }\n",
       With(kZFields, {{&POVData::x2, -1}, {&POVData::y2, -2}})},
      {"X cone POV 3.7", "POV 3.7", "OFF", SetXCone, NoResult<odAXCone>,
       NativeShape("\tcone { x, 0, -x, 1\n", "2.000000, 1.000000, 1.000000",
                   "2.000000, 1.000000, 2.000000"),
       Placement({2, 1, 1}, {2, 1, 2})},
      {"Y cone POV 3.7", "POV 3.7", "OFF", [](POVData& d) { SetAxisShape(d, 1); },
       NoResult<odAYCone>,
       NativeShape("\tcone { y, 0, -y, 1\n", "2.000000, 2.000000, 2.000000",
                   "-1.000000, 3.000000, -3.000000"),
       kYFields},
      {"Z cone POV 3.7", "POV 3.7", "OFF", [](POVData& d) { SetAxisShape(d, 2); },
       NoResult<odAZCone>,
       NativeShape("\tcone { z, 0, -z, 1\n", "2.000000, 2.000000, 2.000000",
                   "-1.000000, -2.000000, 3.000000"),
       kZFields},
      {"pyramid POV 3.7", "POV 3.7", "OFF", [](POVData& d) { SetAxisShape(d, 1); }, odAPyram,
       NativeShape("\tintersection {\n"
                   "\t  plane { <2, 1, 0>, 0 }\n"
                   "\t  plane { <-2, 1, 0>, 0 }\n"
                   "\t  plane { <0, 1, 2>, 0 }\n"
                   "\t  plane { <0, 1, -2>, 0 }\n"
                   "\t  plane { -y, 2 }\n"
                   "\t  translate y\n",
                   "2.000000, 2.000000, 2.000000", "-1.000000, 3.000000, -3.000000"),
       kYFields, 0},
      {"triangle POV 3.7", "POV 3.7", "OFF",
       [](POVData& d) {
         SetBox(d, 1, 2, 3, -4, 5.5, 6);
         // A triangle has no placement: its corners are written as typed, and 1e-7 rounds to
         // 0.000000 in the text.
         d.x3 = 0, d.y3 = -0.25, d.z3 = 1e-7;
       },
       NoResult<odATri>,
       "\ttriangle { <1.000000, 2.000000, 3.000000>, <-4.000000, 5.500000, 6.000000>, "
       "<0.000000, -0.250000, 0.000000> }\n",
       Placement({kUntouched, kUntouched, kUntouched}, {kUntouched, kUntouched, kUntouched})},

      {"viewpoint DKB",
       "DKB",
       "OFF",
       SetView,
       odAView,
       "view_point \t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"
       "  location < 0.000000 2.000000 -10.000000 > \n"
       "  look_at  < 0.250000 0.000000 0.000000 > \n"
       "  up       < 0.0 1.0 0.0 > \n"
       "  right    < 1.333333 0.0 0.0 > \n"
       "end_view_point \n\n",
       {},
       0},
      {"viewpoint POV",
       "POV",
       "OFF",
       [](POVData& d) {
         // The camera stands at the very point it looks at, and the aspect ratio below is
         // negative. The writer passes both on unchanged and still reports 0.
         d.LocX = 1, d.LocY = 2, d.LocZ = 3;
         d.AtX = 1, d.AtY = 2, d.AtZ = 3;
         d.aspect = -1;
       },
       odAView,
       "camera \t\t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"
       "  { \n"
       "   location < 1.000000 2.000000 3.000000 > \n"
       "   look_at  < 1.000000 2.000000 3.000000 > \n"
       "   up       < 0.0 1.0 0.0 > \n"
       "   right    < -1.000000 0.0 0.0 > \n"
       "  } \n\n",
       {},
       0},
      // Up and right before look_at, so that POV-Ray 3.7 turns them square to the view.
      {"viewpoint POV 3.7",
       "POV 3.7",
       "OFF",
       SetView,
       odAView,
       "camera {  /*--- Scene Viewpoint ---*/\n"
       "  location <0.000000, 2.000000, -10.000000>\n"
       "  right x*1.333333\n"
       "  up y\n"
       "  look_at <0.250000, 0.000000, 0.000000>\n"
       "}\n\n",
       {},
       0},
      // Looking along y, the sky POV-Ray turns the camera about would be its direction: the sky
      // is z, to the far side when it looks down; the first languages keep their texts.
      ViewRow("viewpoint POV 3.7 looking straight down", "POV 3.7",
              {1, 10, -2, 1 + 1e-7, 0, -2, 1.5},  // as written, straight down
              Pov37Camera("1.000000, 10.000000, -2.000000", "1.500000", "  sky z\n",
                          "1.000000, 0.000000, -2.000000")),
      ViewRow("viewpoint POV 3.7 looking straight up", "POV 3.7",
              {0, -1e6, 0, 0, 0, 0.000001, 1},  // within a millionth of the vertical
              Pov37Camera("0.000000, -1000000.000000, 0.000000", "1.000000", "  sky -z\n",
                          "0.000000, 0.000000, 0.000001")),
      ViewRow("viewpoint POV 3.7 looking nearly straight down", "POV 3.7",
              {0, 10, 0, 0.001, 0, 0, 1},
              Pov37Camera("0.000000, 10.000000, 0.000000", "1.000000", "",
                          "0.001000, 0.000000, 0.000000")),
      ViewRow("viewpoint POV looking straight down", "POV", {0, 10, 0, 0, 0, 0, 1},
              "camera \t\t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"
              "  { \n"
              "   location < 0.000000 10.000000 0.000000 > \n"
              "   look_at  < 0.000000 0.000000 0.000000 > \n"
              "   up       < 0.0 1.0 0.0 > \n"
              "   right    < 1.000000 0.0 0.0 > \n"
              "  } \n\n"),
      {"light DKB",
       "DKB",
       "OFF",
       [](POVData& d) { SetBox(d, 10, 20, -30, 0, 0, 0); },
       odALight,
       "object \t\t\t\t\t\t/*--- Light Source ---*/ \n"
       "  sphere    < 0.0 0.0 0.0 > 1.0 end_sphere \n"
       "    translate < 10.000000 20.000000 -30.000000 >       \n"
       "  light_source                      \n"
       "  texture  color White  end_texture \n"
       "end_object                          \n\n",
       {},
       0},
      {"light POV",
       "POV",
       "OFF",
       [](POVData& d) { SetBox(d, 10, 20, -30, 0, 0, 0); },
       odALight,
       "object \t\t\t\t\t\t/*--- Light Source ---*/ \n"
       "  {                              \n"
       "   light_source { < 10.000000 20.000000 -30.000000 > color White } \n"
       "  }                              \n\n",
       {},
       0},
      {"light POV 3.7",
       "POV 3.7",
       "OFF",
       [](POVData& d) { SetBox(d, 10, 20, -30, 0, 0, 0); },
       odALight,
       "/*--- Light Source ---*/\n"
       "light_source { <10.000000, 20.000000, -30.000000> color White }\n\n",
       {},
       0},
  };
}

// Puts everything a row needs into the shared state, as the writers take no arguments. The marks
// are set first, so that a setter storing a placement field of its own would override the mark.
void Prepare(StateFixture& state, const Row& row) {
  MarkPlacement(state.data);
  row.set(state.data);
  state.file.CapCyl = row.capCyl;
}

// Checks just the fields that are listed; an empty list, as the viewpoints and lights have, checks
// nothing.
void ExpectFields(const StateFixture& state, const Expected& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    // Compared exactly, without a tolerance. The number in the message is the position in the list
    // after With has moved replaced fields to the end.
    EXPECT_EQ(state.data.*fields[i].first, fields[i].second) << "field " << i;
  }
}

TEST(Writers, StatementsInEachFileType) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    StateFixture state;
    state.OpenScene(row.format);
    // Taken before the writer runs, so that what opening the scene put into the file is kept apart
    // from the statement under test.
    std::string head = state.Scene();
    Prepare(state, row);
    int result = row.call();
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(state.Scene(), head + row.text);
    ExpectFields(state, row.fields);
  }
}

// The placement is stored whether or not the file takes the statement.
TEST(Writers, AClosedFileTakesNothingButThePlacementIsStored) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    StateFixture state;
    // The key has to be still unread at the end of the loop, where GetKey() returns it: that shows
    // that no writer stopped to wait for input.
    state.UseInput("k");  // the pyramid must not wait for a key here
    state.OpenScene(row.format);
    // Read while the file is still open; after odEFile() the file on disk must hold exactly this.
    std::string head = state.Scene();
    ASSERT_EQ(odEFile(), 0);
    Prepare(state, row);
    int result = row.call();
    if (row.result >= 0) {
      // For the writers that report a result, 1 stands for a statement that was not written. Those
      // wrapped in NoResult give -1 here too and have nothing to check.
      EXPECT_EQ(result, 1);
    }
    // Text could end up in two places, the output buffer and the file on disk, so both are
    // checked.
    EXPECT_TRUE(pf->out.Buffer().empty());
    EXPECT_EQ(ReadFile(state.ScenePath()), head);
    ExpectFields(state, row.fields);
    EXPECT_EQ(state.Screen(), "");
    EXPECT_EQ(GetKey(), 'k');
  }
}

TEST(Writers, AnUnknownFileTypeTakesNothing) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    StateFixture state;
    state.OpenScene(row.format);
    std::string head = state.Scene();
    // Changed after the scene was opened, so the opening text is written under a valid type. The
    // lower-case spelling must match none of the types the writers know.
    pf->FileFormat = "pov";  // never stored by the program
    Prepare(state, row);
    int result = row.call();
    if (row.result >= 0) {
      // Any result but 0 will do here, whereas a closed file has to give exactly 1.
      EXPECT_NE(result, 0);
    }
    EXPECT_EQ(state.Scene(), head);
    ExpectFields(state, row.fields);
  }
}

TEST(Writers, PrimitivesDoNotTestTheObject) {
  // Their forms make sure an object is open; the writers themselves only look at the file.
  for (const Row& row : Rows()) {
    // Three kinds of rows report a result: the viewpoints, the lights and the pyramids. The first
    // two refuse to write inside an object and are skipped; rfind with position 0 tests how the
    // name begins and keeps the pyramids in.
    if (row.result >= 0 && row.name.rfind("pyramid", 0) != 0) continue;  // viewpoint, light
    SCOPED_TRACE(row.name);
    StateFixture state;
    state.OpenScene(row.format);
    pf->Object = "Thing";
    ASSERT_EQ(odSObj(), 0);
    // Read after the object was started, so it already holds the object's declaration.
    std::string head = state.Scene();
    Prepare(state, row);
    row.call();
    if (row.format != "POV 3.7") {
      EXPECT_EQ(state.Scene(), head + row.text);
      continue;
    }
    // A POV-Ray 3.7 object holds its first member back until it knows whether a CSG block
    // is wanted: the statement shows once the object has ended.
    ASSERT_EQ(odEObj(), 0);
    std::string scene = state.Scene();
    // What was in the file when the object began must still be its start, unchanged.
    EXPECT_EQ(scene.rfind(head, 0), 0u) << scene;
    // Searched for rather than compared as a whole, because the text around the statement depends
    // on how many members the row makes: one is declared directly, while a capped cylinder ends up
    // in a CSG block.
    EXPECT_NE(scene.find(row.text, head.size()), std::string::npos) << scene;
  }
}

// A POV-Ray 3.7 object with one member is that member declared, with two or more a CSG block
// of them, so that POV-Ray has no block of fewer than two objects to warn about.
TEST(Writers, APov37ObjectIsACsgBlockOnlyFromItsSecondMember) {
  const std::string sphere = "\tsphere { <1.000000, 2.000000, 3.000000>, 0.500000 }\n";
  const std::string triangle =
      "\ttriangle { <1.000000, 2.000000, 3.000000>, <1.000000, 0.000000, 0.000000>, "
      "<0.000000, 0.000000, 0.000000> }\n";
  // The cylinder has equal ends at x 1, so its half length is 0 and both caps come out as the same
  // sphere. It is one call of the writer but three statements, which is what the cases below
  // count.
  const std::string capped =
      "\tcylinder { -x, x, 1\n"
      "\t  scale <0.000000, 0.500000, 0.500000>\n"
      "\t  rotate <0.000000, 0.000000, 0.000000>\n"
      "\t  translate <1.000000, 2.000000, 3.000000>\n"
      "\t}\n"
      "\tsphere { <1.000000, 2.000000, 3.000000>, 0.500000 }\t/* Cylinder Caps */\n"
      "\tsphere { <1.000000, 2.000000, 3.000000>, 0.500000 }\n";
  struct Case {
    std::string name, type;
    // Called in this order between the start and the end of the object.
    std::vector<void (*)()> members;
    std::string expected;  // after the object's name
  };
  // The CSG type has no effect on an object with one member. A capped cylinder counts as three
  // members in a union, so its parts can go straight into the object's block; in an intersection
  // they first need a union of their own, or the cylinder would be intersected with its caps.
  const Case cases[] = {
      {"one sphere", "union", {odASph}, " =\n" + sphere + "\n"},
      {"one triangle in a difference", "difference", {odATri}, " =\n" + triangle + "\n"},
      {"sphere and triangle",
       "intersection",
       {odASph, odATri},
       " = intersection {\n" + sphere + triangle + "}\n\n"},
      {"a capped cylinder is three members", "union", {odAXCyl}, " = union {\n" + capped + "}\n\n"},
      {"but one in an intersection",
       "intersection",
       {odAXCyl, odASph},
       " = intersection {\n\tunion {\n" + capped + "\t}\n" + sphere + "}\n\n"},
      {"no member", "difference", {}, " = difference {\n}\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateFixture state;
    state.OpenScene("POV 3.7");
    std::string head = state.Scene();
    // The expected texts rely on the coordinates and the rotation not set below being 0, such as
    // the triangle's third corner.
    state.data = {};
    state.data.x1 = 1, state.data.y1 = 2, state.data.z1 = 3, state.data.radius = 0.5;
    // Serves two shapes at once: the triangle's second corner becomes (1, 0, 0), and the
    // cylinder's ends both lie at x 1.
    state.data.x2 = 1;
    state.file.CapCyl = "ON";
    pf->Object = "Thing";
    // The name and the type are set before the object is started.
    pf->CsgType = c.type;
    ASSERT_EQ(odSObj(), 0);
    for (void (*member)() : c.members) member();
    // The scene is read after this call and not before, because a lone member may be held back
    // until the object ends.
    ASSERT_EQ(odEObj(), 0);
    EXPECT_EQ(state.Scene(), head + "#declare Thing" + c.expected);
  }
}

// The first member waits, out of the file, until the second comes. A streamed member, or a
// first member too large to hold, goes out at once as the declaration itself; a second member
// then makes the CSG block of it by name.
TEST(Writers, APov37FirstMemberWaitsForTheSecondUnlessItCannot) {
  const std::string sphere = "\tsphere { <0.000000, 0.000000, 0.000000>, 1.000000 }\n";
  const std::string mesh = "\tmesh2 { }\n";
  // 71680 characters of a scene comment, enough to go beyond what is held in memory for a first
  // member.
  const std::string big = "\t// " + std::string(70 << 10, 'x') + "\n";
  struct Case {
    std::string name;
    // Writes the first member, through a writer or by announcing a member and then emitting its
    // text directly.
    std::function<void()> first;
    std::string whileOpen;  // the file after the first member, flushed
    std::string ended;      // after two spheres more and the end of the object
  };
  // The object is declared a second time under its own name. The new union takes the member that
  // is already in the file by referring to the earlier declaration, so nothing written before has
  // to be changed.
  const std::string byName = "#declare Thing = union {\n\tobject { Thing }\n";
  const Case cases[] = {
      {"a sphere waits", odASph,
       "#declare Thing =", "#declare Thing = union {\n" + sphere + sphere + sphere + "}\n\n"},
      {"a streamed mesh does not",
       [&] {
         // Announces the kind before any text is emitted, so that even this short mesh goes
         // straight to the file.
         odSMember(MemberKind::Streamed);
         odEmit(mesh);
       },
       "#declare Thing =\n" + mesh,
       "#declare Thing =\n" + mesh + byName + sphere + sphere + "}\n\n"},
      {"nor a statement too large",
       [&] {
         // Announced without a kind, so it is the size of the text alone that sends it out early.
         odSMember();
         odEmit(big);
       },
       "#declare Thing =\n" + big, "#declare Thing =\n" + big + byName + sphere + sphere + "}\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateFixture state;
    state.OpenScene("POV 3.7");
    std::string head = state.Scene();
    state.data.radius = 1;
    pf->Object = "Thing";
    ASSERT_EQ(odSObj(), 0);
    c.first();
    // For the sphere the file stops right after the equals sign, since what follows depends on
    // whether a second member comes: a line end and the sphere, or the start of a CSG block.
    EXPECT_EQ(state.Scene(), head + c.whileOpen);
    odASph();
    // The second of these two spheres shows that the block is opened once and that later members
    // are simply added to it.
    odASph();
    ASSERT_EQ(odEObj(), 0);
    EXPECT_EQ(state.Scene(), head + c.ended);
  }
}

TEST(Writers, PyramidInDkbIsRefusedOnTheScreen) {
  StateFixture state;
  // Two keys: the prompt that AddPyramid() shows takes 'a', and 'b' must be left over for the
  // check at the end.
  state.UseInput("ab");
  state.OpenScene("DKB");
  std::string head = state.Scene();
  MarkPlacement(state.data);
  SetAxisShape(state.data, 1);
  // The direct call reports the refusal by its result and, as the next check shows, neither draws
  // on the screen nor waits for a key.
  EXPECT_EQ(odAPyram(), 1);
  EXPECT_EQ(state.Screen(), "");  // the writer gives the reason, and its form shows it
  EXPECT_EQ(WhyNoPyramid(), "Pyramid not Supported in DKB ");
  EXPECT_EQ(AddPyramid(), 1);
  EXPECT_EQ(state.Screen(), "Error: Pyramid not Supported in DKB \nPress Enter to Return ");
  EXPECT_EQ(GetKey(), 'b');  // it took exactly one key
  EXPECT_EQ(state.Scene(), head);
  // The placement was stored although the statement was refused, as with a closed file.
  ExpectFields(state, kYFields);
}

TEST(Writers, ViewpointAndLightStayOutsideObjects) {
  struct Case {
    std::string name;
    int (*writer)();
  };
  for (const Case& c : {Case{"viewpoint", odAView}, Case{"light", odALight}}) {
    for (std::string format : {"POV", "DKB", "POV 3.7"}) {
      SCOPED_TRACE(c.name + " " + format);
      StateFixture state;
      // Sets the scene type without opening a file, so the first refusal is due to the missing
      // file and not to an unknown type.
      SetSceneType(*pf, format);
      EXPECT_EQ(c.writer(), 1);  // no scene file
      EXPECT_TRUE(pf->out.Buffer().empty());

      state.OpenScene(format);
      pf->Object = "Thing";
      ASSERT_EQ(odSObj(), 0);
      // The object's declaration is already in the file, so the next comparison shows that the
      // refused call added nothing to it.
      std::string declared = state.Scene();
      EXPECT_EQ(c.writer(), 1);  // inside the object
      EXPECT_EQ(state.Scene(), declared);

      CloseObject();
      std::string closed = state.Scene();
      // The same call that was refused twice now succeeds, which shows that the refusals left
      // nothing behind that blocks it.
      EXPECT_EQ(c.writer(), 0);
      // It is enough that the file has grown: the exact bytes are compared in
      // StatementsInEachFileType.
      EXPECT_GT(state.Scene().size(), closed.size());
    }
  }
}

// Ends further apart than the largest double: the difference of two typed numbers overflows,
// their halves do not, and the scene file takes no "inf".
TEST(Writers, EndsFurtherApartThanTheLargestDoubleArePlacedByTheirHalves) {
  auto fixed = [](double value) {
    // Large enough for any finite double under "%f": the largest has 309 digits before the point,
    // and with a sign, the point, six decimals and the closing zero it takes 318 characters.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return std::string(text);
  };
  const double max = std::numeric_limits<double>::max();
  struct Far {
    std::string name;
    void (*writer)();
    double first, second, scale, midpoint;
  };
  // In the third row 1.5e308 - (-0.5e308) would be 2e308, beyond the largest double of about
  // 1.8e308. Halved first, the parts are 0.75e308 and 0.25e308: they add up to a scale of 1e308,
  // and their difference gives the midpoint 0.5e308.
  const std::vector<Far> rows = {
      {"cube, opposite largest", odACube, -max, max, max, 0},
      {"cube, 1e308 and -1e308", odACube, 1e308, -1e308, 1e308, 0},
      {"cube, 1.5e308 and -0.5e308", odACube, 1.5e308, -0.5e308, 1e308, 0.5e308},
      {"X cylinder, -1e308 and 1e308", odAXCyl, -1e308, 1e308, 1e308, 0},
      {"X cone, 1e308 and -1e308", odAXCone, 1e308, -1e308, 1e308, 0},
  };
  for (const std::string format : {"POV", "DKB", "POV 3.7"}) {
    for (const Far& row : rows) {
      SCOPED_TRACE(format + ": " + row.name);
      StateFixture state;
      state.OpenScene(format);
      // The far ends lie along x alone; y and z keep ordinary values, so the x fields are the ones
      // to check.
      SetBox(state.data, row.first, 0, 0, row.second, 2, 4);
      state.data.radius = 1;
      SetRotation(state.data, 0, 0, 0);
      row.writer();
      EXPECT_EQ(state.data.xScale, row.scale);
      EXPECT_EQ(state.data.xMidpt, row.midpoint);
      EXPECT_EQ(state.data.xTrans, row.midpoint);
      const std::string scene = state.Scene();
      EXPECT_EQ(scene.find("inf"), std::string::npos);
      // The scale has to be in the text with all its digits, so a value cut short or replaced on
      // the way to the file would be noticed.
      EXPECT_NE(scene.find(fixed(row.scale)), std::string::npos);
    }
  }
}

TEST(Writers, EveryCallAddsAnotherStatement) {
  StateFixture state;
  state.OpenScene("POV");
  std::string head = state.Scene();
  state.data.LocX = state.data.LocY = state.data.LocZ = 0;
  state.data.AtX = state.data.AtY = state.data.AtZ = 1;
  state.data.aspect = 1;
  ASSERT_EQ(odAView(), 0);
  // What the first call added, without the text from opening the scene.
  std::string one = state.Scene().substr(head.size());
  ASSERT_EQ(odAView(), 0);
  // The second call has to append the same bytes again: the writer neither replaces the earlier
  // viewpoint nor refuses a repeated one.
  EXPECT_EQ(state.Scene(), head + one + one);
}

}  // namespace
