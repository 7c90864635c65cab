// The reach of the statements written so far.
#include "odlib/extent.h"

#include <algorithm>
#include <cmath>

void SceneExtent::Take(double x, double y, double z) {
  const double p[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(p[i])) return;  // a point no renderer places
  }
  for (int i = 0; i < 3; ++i) {
    lo[i] = any ? std::min(lo[i], p[i]) : p[i];
    hi[i] = any ? std::max(hi[i], p[i]) : p[i];
  }
  any = true;
}

void SceneExtent::TakeBall(double x, double y, double z, double r) {
  r = std::fabs(r);
  Take(x - r, y - r, z - r);
  Take(x + r, y + r, z + r);
}
