// How far the statements written to a scene file reach, and whether it has a viewpoint and a
// light: what a picture of the scene must take in.
#pragma once

struct SceneExtent {
  double lo[3] = {0, 0, 0};
  double hi[3] = {0, 0, 0};
  bool any = false;           // some statement has given a point
  bool viewpoint = false;     // a viewpoint has been written
  bool light = false;         // a light source has been written
  double aspect = 0;          // the last viewpoint's aspect ratio
  double eye[3] = {0, 0, 0};  // and its location

  // The constructions that write a large coordinate file's points as the file has them,
  // without converting its numbers, convert them to take their reach only while this is on
  // (while the scene may be viewed).
  static inline bool everyPoint = false;

  void Take(double x, double y, double z);
  // A ball: every point within `r` of the centre.
  void TakeBall(double x, double y, double z, double r);
};
