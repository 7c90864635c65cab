// The camera and light a picture adds.
#include "preview/framing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The aspect of the renderers' own camera, and of a picture of 640 by 480.
constexpr double kDefaultAspect = 4.0 / 3.0;
// How much further away than the tightest fit the camera stands: the margin around the scene.
constexpr double kMargin = 1.25;
// The least distance, for a scene of one point or a flat one seen edge on.
constexpr double kNearest = 1e-3;

struct Point {
  double x, y, z;
};

// A vector in the scene's language: blanks between the numbers in the first, commas in 3.7.
std::string VectorText(const Point& p, Lang lang) {
  char text[160];
  const char* form = lang == Lang::POV37 ? "<%.6f, %.6f, %.6f>" : "<%.6f %.6f %.6f>";
  std::snprintf(text, sizeof text, form, p.x, p.y, p.z);
  return text;
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

struct FramingText {
  const char* cameraHead;
  const char* right;  // the right vector's length follows
  const char* lookAt;
  const char* cameraEnd;
  const char* lightHead;
  const char* lightEnd;
};

// The first language has no "rgb"; its camera's direction is along +z as POV-Ray's own.
constexpr FramingText kText[] = {
    {"camera {\n  location ", "\n  direction <0 0 1>\n  up <0 1 0>\n  right <", " 0 0>\n  look_at ",
     "\n}\n", "object { light_source { ", " color red 1 green 1 blue 1 } }\n"},
    {"camera {\n  location ", "\n  right x*", "\n  up y\n  look_at ", "\n}\n", "light_source { ",
     " color rgb <1, 1, 1> }\n"},
};

}  // namespace

Framing FrameScene(const SceneExtent& extent, Lang lang) {
  Framing framing;
  framing.aspect = extent.viewpoint && extent.aspect > 0 ? extent.aspect : kDefaultAspect;
  double lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  if (extent.any) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = extent.lo[i];
      hi[i] = extent.hi[i];
    }
  }
  Point centre{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // The box's front face fits the picture seen from this far in front of it; the rest of the
  // box lies further back and looks smaller. A right vector of length `aspect` and a
  // direction of length 1 make the half-width aspect/2 and the half-height 1/2 at distance 1.
  double across = std::max((hi[0] - lo[0]) / framing.aspect, hi[1] - lo[1]);
  double distance = kMargin * std::max(across, kNearest);
  const FramingText& text = kText[lang == Lang::POV37 ? 1 : 0];
  Point camera{centre.x, centre.y, lo[2] - distance};
  if (extent.viewpoint) camera = {extent.eye[0], extent.eye[1], extent.eye[2]};
  if (!extent.viewpoint) {
    framing.camera = true;
    framing.text += std::string(text.cameraHead) + VectorText(camera, lang) + text.right +
                    Number(framing.aspect) + text.lookAt + VectorText(centre, lang) +
                    text.cameraEnd;
  }
  if (!extent.light) {
    framing.light = true;
    framing.text += std::string(text.lightHead) + VectorText(camera, lang) + text.lightEnd;
  }
  return framing;
}
