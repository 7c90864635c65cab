// odAPyram: a pyramid along the Y axis; DKBTrace has no pyramid shape.
#include "console/console.h"
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

namespace {

constexpr UnitShapeText kPyramidText = {
    "",  // never written: refused in DKB
    "\t  {          \n",
    "\t   Pyramid   \n",
    "\t  }          \n\n",
};

}  // namespace

int odAPyram() {
  PlaceAlongAxis(Axis::Y);
  if (!FileIsOn()) return 1;
  switch (SceneLang()) {
    case Lang::DKB:
      Print("Error: Pyramid not Supported in DKB \n");
      Print("Press Enter to Return ");
      GetKey();
      return 1;
    case Lang::POV:
    case Lang::POV37:
      // The pyramid of shapes2.inc is a union of triangles, placed as it stands.
      WriteUnitShape(kPyramidText, "\tobject { Pyramid\n");
      return 0;
    case Lang::None:
      break;
  }
  return 1;
}
