// odSObj: opens the declaration of a named CSG object.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

struct OpeningText {
  std::string_view name;     // the declaration, naming `Object`
  std::string_view before;   // the lines between the name and the CSG type
  std::string_view csg;      // the line naming `CsgType`
  std::string_view members;  // the lines ahead of the first member
  bool csgLater;             // the CSG type is written with the second member
};

constexpr LangRows<OpeningText> kOpening = {{
    {"#declare %s = \n\n", "  object      \n\n", "    %s        \n\n", "", false},
    {"#declare %s = \n\n", "  object      \n    {         \n", "     %s       \n",
     "       {      \n", false},
    {"#declare %s =", "", "", "", true},
}};

int OpenObject() {
  Lang lang = LangOutsideObjects();
  if (lang == Lang::None) return 1;
  const OpeningText& text = InLang(kOpening, lang);
  odEmitText(text.name, pf->Object);
  odEmit(text.before);
  odEmitText(text.csg, pf->CsgType);
  odEmit(text.members);
  BeginObjectFrame(text.csgLater);
  pf->ObjStat = "ON";
  return 0;
}

}  // namespace

int odSObj() {
  return Twinned<OpenObject>();
}
