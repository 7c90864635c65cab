// The opening every construction shares.
#include "construct/construct.h"

#include "console/console.h"
#include "console/screen.h"
#include "construct/coordfile.h"
#include "odlib/odlib.h"

bool StartConstruction(const ConstructionHeading& heading) {
  clrscr();
  HeadingBox(Padded(heading.before, heading.title, heading.after), 3);
  if (VerStatus() != 0) return false;
  AskCoordFileName();
  return true;
}
