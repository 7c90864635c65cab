// odACube: a box between two corners, as the renderers' unit cube scaled, turned and moved.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

namespace {

constexpr UnitShapeText kCubeText = {
    "\t  Cube       \n",
    "\t  {          \n",
    "\t   Cube      \n",
    "\t  }            \n\n",
};

}  // namespace

void odACube() {
  PlaceBox();
  WriteUnitShape(kCubeText, "\tbox { <-1, -1, -1>, <1, 1, 1>\n");
}
