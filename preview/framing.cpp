// The camera and light a picture adds.
#include "preview/framing.h"

#include <cmath>
#include <cstdio>

namespace {

// The aspect of the renderers' own camera, and of a picture of 640 by 480.
constexpr double kDefaultAspect = 4.0 / 3.0;
// The ball around the box, seen from this many times its radius (more than 1 / sin of the
// half angle of the narrower side, 26.6 degrees), fits with a margin.
constexpr double kDistanceInRadii = 2.6;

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
  Point centre{0, 0, 0};
  double radius = 1;
  if (extent.any) {
    centre = {(extent.lo[0] + extent.hi[0]) / 2, (extent.lo[1] + extent.hi[1]) / 2,
              (extent.lo[2] + extent.hi[2]) / 2};
    double dx = extent.hi[0] - extent.lo[0], dy = extent.hi[1] - extent.lo[1],
           dz = extent.hi[2] - extent.lo[2];
    double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    if (diagonal > 0 && std::isfinite(diagonal)) radius = diagonal;
  }
  const FramingText& text = kText[lang == Lang::POV37 ? 1 : 0];
  Point camera{centre.x, centre.y, centre.z - kDistanceInRadii * radius};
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
