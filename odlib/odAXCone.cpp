// odAXCone: a cone along the X axis.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

void odAXCone() {
  AddAxisCone(Axis::X);
}
