// RING: one band of a surface of revolution about the Y axis, written as triangles.
#pragma once

#include "odlib/odlib.h"

// Sweeps the profile points (h1, d1) and (h2, d2) (height, distance from the axis) about
// the Y axis through `arc` degrees in `seg` equal segments and writes the band to `out`:
// flat triangles when `phong` is 0, smooth ones otherwise, with the keywords of `lang`.
// A point with the smaller distance at most 1e-16 lies on the axis; its band is a fan.
void ring(SceneFile& out, Lang lang, int phong, long double arc, int seg, long double h1,
          long double d1, long double h2, long double d2);
