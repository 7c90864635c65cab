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

// The object's CSG block never opened: one member is the declaration; an object without
// members is an empty block, about which POV-Ray warns.
void EndPendingObject() {
  pf->CsgPending = false;
  if (pf->Members == 1) {
    pf->out.EndHold("\n");
    odEmit("\n");
    return;
  }
  if (pf->out.Holding()) {
    pf->out.EndHold(" " + pf->CsgType + " {\n");
  } else {
    odEmitText("%s {\n", pf->CsgType);
  }
  odEmit("}\n\n");
}

int CloseObject() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "ON") return 1;
  if (pf->CsgPending) {
    EndPendingObject();
  } else {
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
