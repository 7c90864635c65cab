// The opening every construction shares.
#include "construct/construct.h"

#include "console/console.h"
#include "console/screen.h"
#include "construct/coordfile.h"
#include "odlib/odlib.h"

bool StartConstruction(const ConstructionHeading& heading) {
  clrscr();
  HeadingBox(Padded(heading.before, heading.title, heading.after), 3);
  // The forms' guard, VerStatus, as the constructions have it: the writer's reason shown
  // under the heading, and its key.
  if (SayRefusal(WhyNotReady())) return false;
  AskCoordFileName();
  return true;
}
