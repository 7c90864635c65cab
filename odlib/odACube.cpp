// odACube: a box between two corners, as the renderers' unit cube scaled, turned and moved.
#include "odlib/odlib.h"
#include "odlib/twin.h"
#include "odlib/unit_shapes.h"

namespace {

constexpr UnitShapeText kCubeText = {
    "\t  Cube       \n",
    "\t  {          \n",
    "\t   Cube      \n",
    "\t  }            \n\n",
    "\tbox { <-1, -1, -1>, <1, 1, 1>\n",
};

void WriteCube() {
  PlaceBox();
  WriteUnitShape(kCubeText);
}

}  // namespace

void odACube() {
  Twinned<WriteCube>();
}
