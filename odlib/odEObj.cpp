// odEObj: closes the declaration of the open CSG object.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

struct ClosingText {
  std::string_view csg;   // the end of the CSG block; a DKB block names `CsgType` in it
  std::string_view rest;  // the end of the declaration
};

constexpr LangRows<ClosingText> kClosing = {{
    {"    end_%s   \n\n", "  end_object    \n\n"},
    {"       } \n", "    }    \n\n"},
    {"}\n\n", ""},
}};

int CloseObject() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "ON") return 1;
  if (!EndObjectFrame()) {
    const ClosingText& text = InLang(kClosing, lang);
    odEmitText(text.csg, pf->CsgType);
    odEmit(text.rest);
  }
  pf->ObjStat = "OFF";
  return 0;
}

}  // namespace

int odEObj() {
  return Twinned<CloseObject>();
}
