// odAXCyl: a cylinder along the X axis, with its cap spheres when capped cylinders are on.
#include "odlib/odlib.h"
#include "odlib/unit_shapes.h"

void odAXCyl() {
  AddAxisCylinder(Axis::X);
}
