// odAPyram: a pyramid along the Y axis; DKBTrace has no pyramid shape.
#include <string_view>

#include "odlib/odlib.h"
#include "odlib/twin.h"
#include "odlib/unit_shapes.h"

namespace {

// The pyramid of shapes2.inc is a union of triangles, which has no inside, so POV-Ray 3.7 is
// given the same shape as a solid: its four sides, planes through the apex, and its base, with
// the apex at the origin and then moved up to where Pyramid has it, so that the placement is
// the same. An intersection or a difference then shows it.
constexpr std::string_view kSolidPyramid =
    "\tintersection {\n"
    "\t  plane { <2, 1, 0>, 0 }\n"
    "\t  plane { <-2, 1, 0>, 0 }\n"
    "\t  plane { <0, 1, 2>, 0 }\n"
    "\t  plane { <0, 1, -2>, 0 }\n"
    "\t  plane { -y, 2 }\n"
    "\t  translate y\n";

constexpr UnitShapeText kPyramidText = {
    "",  // never written: refused in DKB
    "\t  {          \n",
    "\t   Pyramid   \n",
    "\t  }          \n\n",
    kSolidPyramid,
};

int WritePyramid() {
  PlaceAlongAxis(Axis::Y);
  Lang lang = LangOfMember();
  if (lang == Lang::None || lang == Lang::DKB) return 1;  // DKB: WhyNoPyramid
  WriteUnitShape(kPyramidText);
  return 0;
}

}  // namespace

std::string WhyNoPyramid() {
  return LangOfMember() == Lang::DKB ? "Pyramid not Supported in DKB " : "";
}

int odAPyram() {
  return Twinned<WritePyramid>();
}
