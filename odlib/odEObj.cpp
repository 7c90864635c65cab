// odEObj: closes the declaration of the open CSG object.
#include "odlib/odlib.h"

int odEObj() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "ON") return 1;
  if (lang == Lang::DKB) {
    // A DKB block closes with the keyword that opened it.
    odEmitText("    end_%s   \n\n", pf->CsgType);
    odEmit("  end_object    \n\n");
  } else {
    odEmit(
        "       } \n"
        "    }    \n\n");
  }
  pf->ObjStat = "OFF";
  return 0;
}
