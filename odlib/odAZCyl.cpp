// odAZCyl: a cylinder along the Z axis, with its cap spheres when capped cylinders are on.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

void odAZCyl() {
  AddAxisCylinder(Axis::Z);
}
