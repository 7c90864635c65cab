// What a picture of a scene needs that the scene may not have yet: a camera that takes in
// everything written, and a light.
#pragma once

#include <string>

#include "odlib/odlib.h"

struct Framing {
  std::string text;     // the statements to add behind the scene, in its language
  bool camera = false;  // a camera is among them
  bool light = false;   // a light is among them
  double aspect = 0;    // the picture's width over its height
};

// For a scene whose statements reach `extent`, written in `lang` (POV or POV37): a camera
// on the -z side of the middle of its box, looking along +z, far enough away that the whole
// box fits with a margin, when it has no viewpoint; a light at the picture's camera, when it
// has none.
Framing FrameScene(const SceneExtent& extent, Lang lang);
