// odAYCone: a cone along the Y axis.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

void odAYCone() {
  AddAxisCone(Axis::Y);
}
