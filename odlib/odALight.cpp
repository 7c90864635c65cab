// odALight: one white light source at a position.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

struct LightText {
  std::string_view before;    // the lines ahead of the position
  std::string_view position;  // the line that carries the position
  std::string_view after;     // the lines that close the statement
};

// DKB makes a light of an object: a unit sphere moved into place, marked as a light. The
// first POV language wraps its light source in an object; later ones write it alone.
constexpr LangRows<LightText> kLight = {{
    {"object \t\t\t\t\t\t/*--- Light Source ---*/ \n"
     "  sphere    < 0.0 0.0 0.0 > 1.0 end_sphere \n",
     "    translate < %lf %lf %lf >       \n",
     "  light_source                      \n"
     "  texture  color White  end_texture \n"
     "end_object                          \n\n"},
    {"object \t\t\t\t\t\t/*--- Light Source ---*/ \n"
     "  {                              \n",
     "   light_source { < %lf %lf %lf > color White } \n", "  }                              \n\n"},
    {"/*--- Light Source ---*/\n", "light_source { <%lf, %lf, %lf> color White }\n", "\n"},
}};

int WriteLight() {
  Lang lang = LangOutsideObjects();
  if (lang == Lang::None) return 1;
  const LightText& text = InLang(kLight, lang);
  odEmit(text.before);
  odEmit(text.position, {pd->x1, pd->y1, pd->z1});
  odEmit(text.after);
  pf->Extent.light = true;
  return 0;
}

}  // namespace

int odALight() {
  return Twinned<WriteLight>();
}
