// odAInc: the include lines at the head of a new scene file.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

// POV-Ray 3.7 reads a file in its own language only when the file says so; it then also wants
// the gamma the scene was made for.
constexpr LangRows<std::string_view> kIncludes = {
    "#include \"colors.dat\" \n"
    "#include \"shapes.dat\" \n"
    "#include \"shapesq.dat\" \n"
    "#include \"textures.dat\" \n\n",

    "#include \"colors.inc\" \n"
    "#include \"shapes.inc\" \n"
    "#include \"shapes2.inc\" \n"
    "#include \"shapesq.inc\" \n"
    "#include \"textures.inc\" \n\n",

    "#version 3.7;\n"
    "global_settings { assumed_gamma 1.0 }\n\n"
    "#include \"colors.inc\"\n"
    "#include \"shapes.inc\"\n"
    "#include \"shapes2.inc\"\n"
    "#include \"shapesq.inc\"\n"
    "#include \"textures.inc\"\n\n",
};

int WriteIncludes() {
  Lang lang = LangOutsideObjects();
  if (lang == Lang::None) return 1;
  odEmit(InLang(kIncludes, lang));
  return 0;
}

}  // namespace

int odAInc() {
  return Twinned<WriteIncludes>();
}
