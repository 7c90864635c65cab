// odAZCone: a cone along the Z axis.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

void odAZCone() {
  AddAxisCone(Axis::Z);
}
