// The triangular patch form, and the viewpoint and light source forms that stand outside
// every object.
#include "console/console.h"
#include "console/screen.h"
#include "forms/formkit.h"
#include "forms/forms.h"

namespace {

// The viewpoint and the lights belong to the scene, not to an object: a file must be open
// and no object. `insideMessage` names what is refused inside one.
bool OutsideObjectsAllowed(std::string_view insideMessage) {
  if (SayRefusal(WhyFailedScene())) return false;
  if (pf->FileStat == "OFF") {
    Print("Error: Scene File has not been opened\n\n");
    PressEnterToReturn();
    return false;
  }
  if (pf->ObjStat == "ON") {
    Print(insideMessage);
    PressEnterToReturn();
    return false;
  }
  return true;
}

}  // namespace

void CalcTri() {
  clrscr();
  HeadingBox(Padded(18, "Add Triangular Patch", 18));
  if (VerStatus() != 0) return;
  // A flat triangle has no inside, so it would spoil an intersection or a difference.
  if (pf->CsgType != "union") {
    Print("Error: Triangle only allowed within 'union' CSG \n\n");
    PressEnterToReturn();
    return;
  }
  AskDoubles("Enter Vertex 1 (x1 y1 z1) ", {&pd->x1, &pd->y1, &pd->z1});
  AskDoubles("Enter Vertex 2 (x2 y2 z2) ", {&pd->x2, &pd->y2, &pd->z2});
  AskDoubles("Enter Vertex 3 (x3 y3 z3) ", {&pd->x3, &pd->y3, &pd->z3});
  odATri();
  ReturnWithoutEcho();
}

void CalcView() {
  clrscr();
  HeadingBox(Padded(21, "Add Viewpoint", 22));
  if (!OutsideObjectsAllowed("Error: Viewpoint not allowed inside object\n\n")) return;
  for (;;) {
    AskDoubles("Enter Viewpoint Location (x y z) ", {&pd->LocX, &pd->LocY, &pd->LocZ});
    AskDoubles("Enter Center of Interest (x y z) ", {&pd->AtX, &pd->AtY, &pd->AtZ});
    if (!ViewLooksAtItsLocation()) break;
    // Every renderer stops at a camera without a direction: both points are asked again.
    Print("\nError: the viewpoint cannot look at its own location\n");
    con->DropLine();
  }
  AskDoubles("Enter Aspect Ratio ", {&pd->aspect});
  odAView();
  ReturnWithoutEcho();
}

void CalcLight() {
  clrscr();
  HeadingBox(Padded(21, "Add LightSource", 20));
  if (!OutsideObjectsAllowed("Error: LightSource not allowed inside object\n\n")) return;
  AskDoubles("Enter Lightsource Location (x y z) ", {&pd->x1, &pd->y1, &pd->z1});
  odALight();
  ReturnWithoutEcho();
}
