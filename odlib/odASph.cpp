// odASph: a sphere from its centre and radius.
#include "odlib/odlib.h"

void odASph() {
  if (!FileIsOn()) return;
  Lang lang = SceneLang();
  if (lang == Lang::DKB) {
    odEmit("\tsphere \n");
    odEmit("\t  < %lf %lf %lf > %lf \n", {pd->x1, pd->y1, pd->z1, pd->radius});
    odEmit("\tend_sphere \n\n");
  } else if (lang == Lang::POV) {
    odEmit("\tsphere \n");
    odEmit("\t  { < %lf %lf %lf > %lf }\n\n", {pd->x1, pd->y1, pd->z1, pd->radius});
  }
}
