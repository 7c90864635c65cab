// odAInc: the include lines at the head of a new scene file.
#include "odlib/odlib.h"

namespace {

constexpr std::string_view kDkbIncludes =
    "#include \"colors.dat\" \n"
    "#include \"shapes.dat\" \n"
    "#include \"shapesq.dat\" \n"
    "#include \"textures.dat\" \n\n";

constexpr std::string_view kPovIncludes =
    "#include \"colors.inc\" \n"
    "#include \"shapes.inc\" \n"
    "#include \"shapes2.inc\" \n"
    "#include \"shapesq.inc\" \n"
    "#include \"textures.inc\" \n\n";

}  // namespace

int odAInc() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "OFF") return 1;
  odEmit(lang == Lang::DKB ? kDkbIncludes : kPovIncludes);
  return 0;
}
