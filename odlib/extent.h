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

  void Take(double x, double y, double z);
  // A ball: every point within `r` of the centre.
  void TakeBall(double x, double y, double z, double r);
};
