// The scene as it stands: the bytes written so far and what ending the open object and
// closing the file now would add, in a file of its own; the scene file itself is left as it
// is.
#pragma once

#include <string>

#include "odlib/odlib.h"

// Writes the copy of `scene`, the scene file or its twin, to `path`. `finish` is what the
// program does to end a scene (the open object's end and instance, then the close); it runs
// on copies of the two state records whose file is the copy. Throws SceneWriteFailed when
// `scene` itself cannot be written out first; false, with the reason in `err`, when the copy
// cannot be made.
bool WriteSceneAsItStands(POVFile& scene, const std::string& path, bool (*finish)(std::string* err),
                          std::string* err);
