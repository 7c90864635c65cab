// odAYCyl: a cylinder along the Y axis, with its cap spheres when capped cylinders are on.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

void odAYCyl() {
  AddAxisCylinder(Axis::Y);
}
