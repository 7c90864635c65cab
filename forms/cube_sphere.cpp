// The cube and sphere forms.
#include "console/console.h"
#include "console/screen.h"
#include "forms/formkit.h"
#include "forms/forms.h"

// Each form draws its heading, stops if VerStatus is not zero, then puts the answers in the shared
// pd before the odlib call, which takes no arguments. The cube also asks for a rotation and echoes
// the placement; the sphere does neither.
void CalcCube() {
  clrscr();
  DiagramBox({" Cube Translation           ┌─────────┐<-- UR           ",
              "                            │         │                 ",
              "                            │   ─┼─   │                 ",
              "                            │         │                 ",
              "                      LL -->└─────────┘                 "});
  if (VerStatus() != 0) return;
  AskDoubles("Enter Lower Left  Close (x1 y1 z1) ", {&pd->x1, &pd->y1, &pd->z1});
  AskDoubles("Enter Upper Right Far   (x2 y2 z2) ", {&pd->x2, &pd->y2, &pd->z2});
  AskRotation();
  odACube();
  EchoPlacementAndReturn();
}

void CalcSph() {
  clrscr();
  HeadingBox(Padded(23, "Add Sphere", 23));
  // A nonzero status leaves before any question, so pd keeps its earlier values.
  if (VerStatus() != 0) return;
  AskDoubles("Enter Sphere Origin (x1 y1 z1) ", {&pd->x1, &pd->y1, &pd->z1});
  AskDoubles("Enter Sphere Radius ", {&pd->radius});
  odASph();
  ReturnWithoutEcho();
}
