// RING: one band of a surface of revolution about the Y axis: its two profile points swept
// through the turn, and the triangles of each segment.
#pragma once

#include "odlib/mesh_rows.h"
#include "odlib/odlib.h"

// The sweep has always turned degrees into radians with 3.14159, not pi: a full turn stops
// 5.3 millionths of a radian short, and surfaces written before must come out the same.
constexpr long double kRad = (long double)3.14159 / 180;
// A profile point at most this far from the axis lies on it.
constexpr long double kAxisLimit = (long double)1e-16;

// The edge `index` of segments of `inc` degrees: the angle comes from the index itself, so no
// rounding builds up along the turn.
EdgeTrig EdgeTrigAt(int index, long double inc);
// The cosine and sine at every edge, 0 to `seg`, or nullptr past 65536 segments.
const EdgeTrig* EdgeTrigs(long double inc, int seg);

// The triangles of a segment: a c b and c b d, with a and b the inner and outer point at the
// newer edge, c and d at the older one; in a fan, A d b from the point A on the axis.
inline constexpr SegmentFaces kSegmentFaces = {
    {{Corner::InnerNewer, Corner::InnerOlder, Corner::OuterNewer},
     {Corner::InnerOlder, Corner::OuterNewer, Corner::OuterOlder}},
    {Corner::Axis, Corner::OuterOlder, Corner::OuterNewer}};

// The band of the profile points (h1, d1) and (h2, d2) (height, distance from the axis) swept
// about the Y axis through `arc` degrees in `seg` equal segments (none below 1): flat
// triangles when `phong` is 0, smooth ones otherwise. The inner point is the one with the
// smaller distance; at most 1e-16 from the axis it lies on it, and the band is a fan.
TurnedBand BandOf(int phong, long double arc, int seg, long double h1, long double d1,
                  long double h2, long double d2);

// Writes that band to `out` as triangle statements with the keywords of `lang`.
void ring(SceneFile& out, Lang lang, int phong, long double arc, int seg, long double h1,
          long double d1, long double h2, long double d2);
