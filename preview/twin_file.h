// The POV 3.7 twin of a DKB scene file, in the preview's folder, while --preview is on.
#pragma once

#include "odlib/odlib.h"

// --preview is on for the run.
void EnablePreview();

// Right after a scene file has opened, before anything is written to it: with --preview, a
// DKB scene starts its twin. A twin that cannot be made is not: the scene cannot be viewed.
void StartTwin();
// The twin of the open DKB scene, or nullptr when it has none or its writing failed.
POVFile* OpenTwin();
