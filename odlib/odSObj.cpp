// odSObj: opens the declaration of a named CSG object.
#include "odlib/odlib.h"

int odSObj() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "OFF") return 1;
  odEmitText("#declare %s = \n\n", pf->Object);
  if (lang == Lang::DKB) {
    odEmit("  object      \n\n");
    odEmitText("    %s        \n\n", pf->CsgType);
  } else {
    odEmit(
        "  object      \n"
        "    {         \n");
    odEmitText("     %s       \n", pf->CsgType);
    odEmit("       {      \n");
  }
  pf->ObjStat = "ON";
  return 0;
}
