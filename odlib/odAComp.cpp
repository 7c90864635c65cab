// odAComp: the composite instance of the object just ended.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

// Split by kind of mark: odEmitText fills the one %s of `name`, odEmit the three %lf of each
// transform line.
struct InstanceText {
  std::string_view head;  // the lines ahead of the object's name
  std::string_view name;  // the line naming `Object`
  std::string_view scale;
  std::string_view rotate;
  std::string_view translate;
  std::string_view tail;  // the texture and the closing lines
};

// Rows stand in Lang order, DKB, POV, POV37, since InLang indexes by the enum's value. Scale and
// rotate come before translate because the renderers apply them in turn, about the origin: a scale
// of 2 after a move of 3 would put the object at 6.
constexpr LangRows<InstanceText> kInstance = {{
    {"composite \n"
     "  object  \n",
     "    %s    \n", "      scale     < %lf %lf %lf > \n", "      rotate    < %lf %lf %lf > \n",
     "      translate < %lf %lf %lf > \n",
     "      texture color White end_texture \n"
     "  end_object  \n"
     "end_composite \n\n"},
    {"composite \n"
     "  {       \n"
     "   object \n"
     "     {    \n",
     "      %s  \n", "        scale     < %lf %lf %lf > \n", "        rotate    < %lf %lf %lf > \n",
     "        translate < %lf %lf %lf > \n",
     "        texture { color White } \n"
     "     }   \n"
     "   }     \n\n"},
    {"object {\n", "  %s\n", "  scale <%lf, %lf, %lf>\n", "  rotate <%lf, %lf, %lf>\n",
     "  translate <%lf, %lf, %lf>\n",
     "  texture { pigment { color White } }\n"
     "}\n\n"},
}};

// Returns 1 with nothing written while an object is still open, so odEObj has to come first; it
// leaves `pf->Object` set, which is the name used here.
int WriteInstance() {
  Lang lang = LangOutsideObjects();
  if (lang == Lang::None) return 1;
  const InstanceText& text = InLang(kInstance, lang);
  odEmit(text.head);
  odEmitText(text.name, pf->Object);
  odEmit(text.scale, {pd->xScale, pd->yScale, pd->zScale});
  odEmit(text.rotate, {pd->xRot, pd->yRot, pd->zRot});
  odEmit(text.translate, {pd->xTrans, pd->yTrans, pd->zTrans});
  odEmit(text.tail);
  return 0;
}

}  // namespace

int odAComp() {
  return Twinned<WriteInstance>();
}
