// The renderers' unit shapes: placement, the common statement, and the cylinder and cone
// writers of each axis (odAXCyl to odAZCone).
#include "odlib/unit_shapes.h"

#include <cmath>

#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

// The fields of `POVData` that belong to one coordinate.
struct CoordFields {
  double POVData::*first;
  double POVData::*second;
  double POVData::*scale;
  double POVData::*midpt;
  double POVData::*trans;
};

constexpr CoordFields kCoords[] = {
    {&POVData::x1, &POVData::x2, &POVData::xScale, &POVData::xMidpt, &POVData::xTrans},
    {&POVData::y1, &POVData::y2, &POVData::yScale, &POVData::yMidpt, &POVData::yTrans},
    {&POVData::z1, &POVData::z2, &POVData::zScale, &POVData::zMidpt, &POVData::zTrans},
};

constexpr Axis kAxes[] = {Axis::X, Axis::Y, Axis::Z};

const CoordFields& Coord(Axis axis) {
  return kCoords[static_cast<int>(axis)];
}

// The unit shapes span -1 to +1, so half the distance between the ends is their scale.
// Ends further apart than the largest double overflow their difference, not their halves.
double HalfDistance(const CoordFields& c) {
  const double a = pd->*c.first, b = pd->*c.second;
  const double half = std::fabs(a - b) * 0.5;
  return std::isfinite(half) ? half : std::fabs(a * 0.5 - b * 0.5);
}

// Computed as the first end plus half the way to the second, so that the rounding is the
// same whichever end the user typed first; from the halves where the way overflows.
void StoreMidpoint(const CoordFields& c) {
  const double a = pd->*c.first, b = pd->*c.second;
  const double midpoint = a + (b - a) * 0.5;
  pd->*c.midpt = std::isfinite(midpoint) ? midpoint : a * 0.5 + b * 0.5;
}

struct PlacementLines {
  std::string_view scale;
  std::string_view rotate;
  std::string_view translate;
};

constexpr PlacementLines kDkbPlacement = {
    "\t  scale     < %lf %lf %lf > \n",
    "\t  rotate    < %lf %lf %lf > \n",
    "\t  translate < %lf %lf %lf > \n",
};

constexpr PlacementLines kPovPlacement = {
    "\t   scale     < %lf %lf %lf > \n",
    "\t   rotate    < %lf %lf %lf > \n",
    "\t   translate < %lf %lf %lf > \n",
};

constexpr PlacementLines kNativePlacement = {
    "\t  scale <%lf, %lf, %lf>\n",
    "\t  rotate <%lf, %lf, %lf>\n",
    "\t  translate <%lf, %lf, %lf>\n",
};

// Scale before rotate before translate: the shape turns about its own centre.
void WritePlacement(const PlacementLines& lines) {
  odEmit(lines.scale, {pd->xScale, pd->yScale, pd->zScale});
  odEmit(lines.rotate, {pd->xRot, pd->yRot, pd->zRot});
  odEmit(lines.translate, {pd->xTrans, pd->yTrans, pd->zTrans});
}

// The POV brace and name lines of the X shapes are shorter than those of Y and Z. POV-Ray 3.7
// is given its own primitives, which span -1 to +1 along the axis with radius 1 as the unit
// shapes do; the cone's apex is at +1, as in Cone_X, Cone_Y and Cone_Z.
// DKB's shapes.dat makes its disks span 0 to 1 along their axis: moved back by half and
// stretched twice, they span -1 to 1 like POV's, so that the placement is the same for both.
constexpr UnitShapeText kCylinderText[] = {
    {"\t  X_Disk     \n"
     "\t  translate < -0.500000 0.000000 0.000000 > \n"
     "\t  scale     < 2.000000 1.000000 1.000000 > \n",
     "\t  {         \n", "\t   Disk_X  \n", "\t  }          \n\n", "\tcylinder { -x, x, 1\n"},
    {"\t  Y_Disk     \n"
     "\t  translate < 0.000000 -0.500000 0.000000 > \n"
     "\t  scale     < 1.000000 2.000000 1.000000 > \n",
     "\t  {          \n", "\t   Disk_Y    \n", "\t  }          \n\n", "\tcylinder { -y, y, 1\n"},
    {"\t  Z_Disk     \n"
     "\t  translate < 0.000000 0.000000 -0.500000 > \n"
     "\t  scale     < 1.000000 1.000000 2.000000 > \n",
     "\t  {          \n", "\t   Disk_Z    \n", "\t  }          \n\n", "\tcylinder { -z, z, 1\n"},
};

// DKB's cones are open double cones about the origin: halved across, moved so that the apex
// lies at +1, and cut at -1 and +1, each is POV's unit cone with its base of radius 1 at -1.
constexpr UnitShapeText kConeText[] = {
    {"\t  quadric Cone_X scale < 1.000000 0.500000 0.500000 > "
     "translate < 1.000000 0.000000 0.000000 > end_quadric \n"
     "\t  plane < 1.000000 0.000000 0.000000 > 1.000000 end_plane \n"
     "\t  plane < -1.000000 0.000000 0.000000 > 1.000000 end_plane \n",
     "\t  {         \n", "\t   Cone_X  \n", "\t  }          \n\n", "\tcone { x, 0, -x, 1\n"},
    {"\t  quadric Cone_Y scale < 0.500000 1.000000 0.500000 > "
     "translate < 0.000000 1.000000 0.000000 > end_quadric \n"
     "\t  plane < 0.000000 1.000000 0.000000 > 1.000000 end_plane \n"
     "\t  plane < 0.000000 -1.000000 0.000000 > 1.000000 end_plane \n",
     "\t  {          \n", "\t   Cone_Y    \n", "\t  }          \n\n", "\tcone { y, 0, -y, 1\n"},
    {"\t  quadric Cone_Z scale < 0.500000 0.500000 1.000000 > "
     "translate < 0.000000 0.000000 1.000000 > end_quadric \n"
     "\t  plane < 0.000000 0.000000 1.000000 > 1.000000 end_plane \n"
     "\t  plane < 0.000000 0.000000 -1.000000 > 1.000000 end_plane \n",
     "\t  {          \n", "\t   Cone_Z    \n", "\t  }          \n\n", "\tcone { z, 0, -z, 1\n"},
};

// Cap spheres: the first has no line end, so the comment stands beside it.
struct CapText {
  std::string_view first;
  std::string_view comment;
  std::string_view second;
};

constexpr LangRows<CapText> kCaps = {{
    {"\tsphere < %lf %lf %lf > %lf end_sphere", "\t/* Cylinder Caps */\n",
     "\tsphere < %lf %lf %lf > %lf end_sphere\n\n"},
    {"\tsphere { < %lf %lf %lf > %lf }", "\t/* Cylinder Caps */\n",
     "\tsphere { < %lf %lf %lf > %lf }\n\n"},
    {"\tsphere { <%lf, %lf, %lf>, %lf }", "\t/* Cylinder Caps */\n",
     "\tsphere { <%lf, %lf, %lf>, %lf }\n"},
}};

// The second end keeps only its coordinate along the axis, so the second cap sits on the
// cylinder's axis whatever an earlier form left there.
void AlignSecondEnd(Axis axis) {
  for (Axis other : kAxes) {
    if (other == axis) continue;
    const CoordFields& c = Coord(other);
    pd->*c.second = pd->*c.first;
  }
}

// The unit shape spans -1 to +1 before it is scaled: unturned, its box; turned, the ball
// around its corners.
void TakeUnitShape() {
  const double x = pd->xTrans, y = pd->yTrans, z = pd->zTrans;
  const double sx = std::fabs(pd->xScale), sy = std::fabs(pd->yScale), sz = std::fabs(pd->zScale);
  if (pd->xRot == 0 && pd->yRot == 0 && pd->zRot == 0) {
    pf->Extent.Take(x - sx, y - sy, z - sz);
    pf->Extent.Take(x + sx, y + sy, z + sz);
  } else {
    pf->Extent.TakeBall(x, y, z, std::sqrt(sx * sx + sy * sy + sz * sz));
  }
}

// Each cap is a member of the object in its own right, unless `joined`.
void WriteCaps(bool joined) {
  Lang lang = LangOfMember();
  if (lang == Lang::None || pf->CapCyl != "ON") return;
  const CapText& caps = InLang(kCaps, lang);
  if (!joined) odSMember();
  pf->Extent.TakeBall(pd->x1, pd->y1, pd->z1, pd->radius);
  pf->Extent.TakeBall(pd->x2, pd->y2, pd->z2, pd->radius);
  odEmit(caps.first, {pd->x1, pd->y1, pd->z1, pd->radius});
  odEmit(caps.comment);
  if (!joined) odSMember();
  odEmit(caps.second, {pd->x2, pd->y2, pd->z2, pd->radius});
}

// The union that makes a capped cylinder one member: its statement and its caps.
struct JoinText {
  std::string_view open;
  std::string_view close;
};

constexpr LangRows<JoinText> kJoin = {{
    {"\tunion \n", "\tend_union \n\n"},
    {"\tunion {\n", "\t}\n\n"},
    {"\tunion {\n", "\t}\n"},
}};

// In a union the caps stand beside the cylinder; in an intersection or a difference they would
// cut it (and each other) down to nothing, so there the three are joined into one member.
const JoinText* CapsJoined() {
  Lang lang = LangOfMember();
  if (lang == Lang::None || pf->CapCyl != "ON" || pf->CsgType == "union") return nullptr;
  return &InLang(kJoin, lang);
}

// A unit shape's statement in one language: the lines ahead of the shape's own, the shape's
// lines ahead of its placement and after it (fields of its UnitShapeText), and the closing ones.
using ShapeLine = std::string_view UnitShapeText::*;
struct StatementForm {
  std::string_view open;
  ShapeLine shape[2];
  const PlacementLines& placement;
  ShapeLine shapeClose;
  std::string_view close;
};

constexpr LangRows<StatementForm> kStatement = {{
    {"\tintersection \n",
     {&UnitShapeText::dkbShape, nullptr},
     kDkbPlacement,
     nullptr,
     "\tend_intersection \n\n"},
    {"\tintersection \n",
     {&UnitShapeText::povOpen, &UnitShapeText::povShape},
     kPovPlacement,
     &UnitShapeText::povClose,
     ""},
    {"", {&UnitShapeText::native, nullptr}, kNativePlacement, nullptr, "\t}\n"},
}};

void EmitLines(std::string_view lines) {
  if (!lines.empty()) odEmit(lines);
}
void EmitShapeLine(const UnitShapeText& text, ShapeLine line) {
  if (line) EmitLines(text.*line);
}

void WriteShapeStatement(const UnitShapeText& text) {
  Lang lang = SceneLang();
  if (lang == Lang::None) return;
  TakeUnitShape();
  const StatementForm& form = InLang(kStatement, lang);
  EmitLines(form.open);
  for (ShapeLine line : form.shape) EmitShapeLine(text, line);
  WritePlacement(form.placement);
  EmitShapeLine(text, form.shapeClose);
  EmitLines(form.close);
}

}  // namespace

void PlaceAlongAxis(Axis axis) {
  for (Axis a : kAxes) {
    const CoordFields& c = Coord(a);
    pd->*c.scale = a == axis ? HalfDistance(c) : pd->radius;
  }
  StoreMidpoint(Coord(axis));
  for (Axis a : kAxes) {
    const CoordFields& c = Coord(a);
    pd->*c.trans = a == axis ? pd->*c.midpt : pd->*c.first;
  }
}

void PlaceBox() {
  for (const CoordFields& c : kCoords) pd->*c.scale = HalfDistance(c);
  for (const CoordFields& c : kCoords) StoreMidpoint(c);
  for (const CoordFields& c : kCoords) pd->*c.trans = pd->*c.midpt;
}

void WriteUnitShape(const UnitShapeText& text) {
  if (LangOfMember() == Lang::None) return;
  odSMember();
  WriteShapeStatement(text);
}

namespace {

// A cylinder along `axis`, with its cap spheres when capped cylinders are on.
void WriteAxisCylinder(Axis axis) {
  PlaceAlongAxis(axis);
  const UnitShapeText& text = kCylinderText[static_cast<int>(axis)];
  const JoinText* join = CapsJoined();
  if (join) {
    odSMember();
    odEmit(join->open);
    WriteShapeStatement(text);
  } else {
    WriteUnitShape(text);
  }
  AlignSecondEnd(axis);
  WriteCaps(join != nullptr);
  if (join) odEmit(join->close);
}

void WriteAxisCone(Axis axis) {
  PlaceAlongAxis(axis);
  WriteUnitShape(kConeText[static_cast<int>(axis)]);
}

// The shape along `axis`, and the same in the twin scene file when there is one.
void AddAxisCylinder(Axis axis) {
  WriteAxisCylinder(axis);
  if (Twin() != nullptr) WriteInTwin([axis] { WriteAxisCylinder(axis); });
}

void AddAxisCone(Axis axis) {
  WriteAxisCone(axis);
  if (Twin() != nullptr) WriteInTwin([axis] { WriteAxisCone(axis); });
}

}  // namespace

// The writers of each axis, a table of one line each.
// clang-format off
void odAXCyl() { AddAxisCylinder(Axis::X); }
void odAYCyl() { AddAxisCylinder(Axis::Y); }
void odAZCyl() { AddAxisCylinder(Axis::Z); }
void odAXCone() { AddAxisCone(Axis::X); }
void odAYCone() { AddAxisCone(Axis::Y); }
void odAZCone() { AddAxisCone(Axis::Z); }
// clang-format on
