// Temporary: writers not yet on this branch, so the forms link.
#include "odlib/odlib.h"

void odACube() {}
void odASph() {}
void odAXCyl() {}
void odAYCyl() {}
void odAZCyl() {}
void odAXCone() {}
void odAYCone() {}
void odAZCone() {}
int odAPyram() {
  return 0;
}
int odAView() {
  return 0;
}
int odALight() {
  return 0;
}
