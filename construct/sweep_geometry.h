// The sweep surface's geometry: a profile swept about the Y axis, its bands, or its points,
// normals and faces, told to the mesh writer, whose row for the scene file writes them.
#pragma once

#include <functional>

#include "odlib/mesh_writer.h"

// How the profile is swept: `arc` degrees in `seg` segments, smooth triangles unless `smooth`
// is 0.
struct SweepTurn {
  long double arc;
  int seg;
  int smooth;
};

// A profile told point by point (height, distance from the axis), in the order of the file.
class SweepMesh {
 public:
  virtual ~SweepMesh() = default;
  virtual Comments CommentLines() const = 0;
  virtual void ProfilePoint(long double h, long double d) = 0;
};

// Tells the whole profile, reading the coordinate file from where it stands; false when it
// holds fewer than two points.
using SweepSource = std::function<bool(SweepMesh& mesh)>;

// Writes the surface into the open object in the scene file's mesh row, telling the profile
// as often as the row asks (after `rewind` but for the first telling). False when the source
// returned false first.
bool WriteSweepMesh(const SweepTurn& turn, const SweepSource& source, const Rewind& rewind);
