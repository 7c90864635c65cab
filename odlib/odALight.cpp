// odALight: one white light source at a position.
#include "odlib/odlib.h"

namespace {

struct LightText {
  std::string_view before;    // the lines ahead of the position
  std::string_view position;  // the line that carries the position
  std::string_view after;     // the lines that close the statement
};

// DKB makes a light of an object: a unit sphere moved into place, marked as a light.
constexpr LightText kDkbLight = {
    "  sphere    < 0.0 0.0 0.0 > 1.0 end_sphere \n",
    "    translate < %lf %lf %lf >       \n",
    "  light_source                      \n"
    "  texture  color White  end_texture \n"
    "end_object                          \n\n",
};

constexpr LightText kPovLight = {
    "  {                              \n",
    "   light_source { < %lf %lf %lf > color White } \n",
    "  }                              \n\n",
};

}  // namespace

int odALight() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "OFF") return 1;
  const LightText& text = lang == Lang::DKB ? kDkbLight : kPovLight;
  odEmit("object \t\t\t\t\t\t");
  odEmit("/*--- Light Source ---*/ \n");
  odEmit(text.before);
  odEmit(text.position, {pd->x1, pd->y1, pd->z1});
  odEmit(text.after);
  return 0;
}
