// odAComp: the composite instance of the object just ended.
#include "odlib/odlib.h"

int odAComp() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "OFF") return 1;
  if (lang == Lang::DKB) {
    odEmit(
        "composite \n"
        "  object  \n");
    odEmitText("    %s    \n", pf->Object);
    odEmit("      scale     < %lf %lf %lf > \n", {pd->xScale, pd->yScale, pd->zScale});
    odEmit("      rotate    < %lf %lf %lf > \n", {pd->xRot, pd->yRot, pd->zRot});
    odEmit("      translate < %lf %lf %lf > \n", {pd->xTrans, pd->yTrans, pd->zTrans});
    odEmit(
        "      texture color White end_texture \n"
        "  end_object  \n"
        "end_composite \n\n");
  } else {
    odEmit(
        "composite \n"
        "  {       \n"
        "   object \n"
        "     {    \n");
    odEmitText("      %s  \n", pf->Object);
    odEmit("        scale     < %lf %lf %lf > \n", {pd->xScale, pd->yScale, pd->zScale});
    odEmit("        rotate    < %lf %lf %lf > \n", {pd->xRot, pd->yRot, pd->zRot});
    odEmit("        translate < %lf %lf %lf > \n", {pd->xTrans, pd->yTrans, pd->zTrans});
    odEmit(
        "        texture { color White } \n"
        "     }   \n"
        "   }     \n\n");
  }
  return 0;
}
