// RING: one band of a surface of revolution about the Y axis, written as triangles.
#pragma once

#include "odlib/odlib.h"

// The sweep has always turned degrees into radians with 3.14159, not pi: a full turn stops
// 5.3 millionths of a radian short, and surfaces written before must come out the same.
constexpr long double kRad = (long double)3.14159 / 180;
// A profile point at most this far from the axis lies on it.
constexpr long double kAxisLimit = (long double)1e-16;

// The cosine and sine of a segment edge's angle.
struct EdgeTrig {
  long double cosA, sinA;
};
// The edge `index` of segments of `inc` degrees: the angle comes from the index itself, so no
// rounding builds up along the turn.
EdgeTrig EdgeTrigAt(int index, long double inc);
// The cosine and sine at every edge, 0 to `seg`, or nullptr past 65536 segments.
const EdgeTrig* EdgeTrigs(long double inc, int seg);

// Sweeps the profile points (h1, d1) and (h2, d2) (height, distance from the axis) about
// the Y axis through `arc` degrees in `seg` equal segments and writes the band to `out`:
// flat triangles when `phong` is 0, smooth ones otherwise, with the keywords of `lang`.
// A point with the smaller distance at most 1e-16 lies on the axis; its band is a fan.
void ring(SceneFile& out, Lang lang, int phong, long double arc, int seg, long double h1,
          long double d1, long double h2, long double d2);
