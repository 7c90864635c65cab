// odATri: one flat triangle, the writer every triangle mesh goes through.
#include "odlib/odlib.h"

void odATri() {
  if (!FileIsOn()) return;
  Lang lang = SceneLang();
  if (lang == Lang::DKB) {
    odEmit("\ttriangle \n");
    odEmit("\t  < %lf %lf %lf > \n", {pd->x1, pd->y1, pd->z1});
    odEmit("\t  < %lf %lf %lf > \n", {pd->x2, pd->y2, pd->z2});
    odEmit("\t  < %lf %lf %lf > \n", {pd->x3, pd->y3, pd->z3});
    odEmit("\tend_triangle \n\n");
  } else if (lang == Lang::POV) {
    odEmit("\ttriangle \n");
    odEmit("\t  { < %lf %lf %lf > \n", {pd->x1, pd->y1, pd->z1});
    odEmit("\t    < %lf %lf %lf > \n", {pd->x2, pd->y2, pd->z2});
    odEmit("\t    < %lf %lf %lf > \n", {pd->x3, pd->y3, pd->z3});
    odEmit("\t  }      \n\n");
  }
}
