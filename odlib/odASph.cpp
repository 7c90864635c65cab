// odASph: a sphere from its centre and radius.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

struct SphereText {
  std::string_view head;
  std::string_view centre;  // the centre and the radius
  std::string_view end;
};

// Four marks in `centre`, filled in the order x, y, z, radius; an empty piece adds nothing.
constexpr LangRows<SphereText> kSphere = {{
    {"\tsphere \n", "\t  < %lf %lf %lf > %lf \n", "\tend_sphere \n\n"},
    {"\tsphere \n", "\t  { < %lf %lf %lf > %lf }\n\n", ""},
    {"", "\tsphere { <%lf, %lf, %lf>, %lf }\n", ""},
}};

// odSMember has to run before the first text: for a second member in POV-Ray 3.7 it opens the CSG
// block, which must stand ahead of this sphere.
void WriteSphere() {
  Lang lang = LangOfMember();
  if (lang == Lang::None) return;
  odSMember();
  pf->Extent.TakeBall(pd->x1, pd->y1, pd->z1, pd->radius);
  const SphereText& text = InLang(kSphere, lang);
  odEmit(text.head);
  odEmit(text.centre, {pd->x1, pd->y1, pd->z1, pd->radius});
  odEmit(text.end);
}

}  // namespace

void odASph() {
  Twinned<WriteSphere>();
}
