// odATri: one flat triangle, the writer every triangle mesh goes through.
#include <algorithm>

#include "odlib/line_template.h"
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

// The statement's five lines (head, the three vertices, end) as one text, so that the
// meshes' millions of triangles go to the scene file one statement at a time.
constexpr LangRows<LineTemplate<9>> kTriangle = {
    LineTemplate<9>{"\ttriangle \n"
                    "\t  < %lf %lf %lf > \n"
                    "\t  < %lf %lf %lf > \n"
                    "\t  < %lf %lf %lf > \n"
                    "\tend_triangle \n\n"},
    LineTemplate<9>{"\ttriangle \n"
                    "\t  { < %lf %lf %lf > \n"
                    "\t    < %lf %lf %lf > \n"
                    "\t    < %lf %lf %lf > \n"
                    "\t  }      \n\n"},
    LineTemplate<9>{"\ttriangle { <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf> }\n"},
};

void WriteTriangle() {
  Lang lang = LangOfMember();
  if (lang == Lang::None) return;
  odSMember();
  const LineTemplate<9>& form = InLang(kTriangle, lang);
  double* record = pf->out.Record(&form, FormatRecords<9>, 9);
  const double vertices[9] = {pd->x1, pd->y1, pd->z1, pd->x2, pd->y2,
                              pd->z2, pd->x3, pd->y3, pd->z3};
  std::copy(vertices, vertices + 9, record);
  for (int i = 0; i < 9; i += 3) pf->Extent.Take(vertices[i], vertices[i + 1], vertices[i + 2]);
}

}  // namespace

void odATri() {
  Twinned<WriteTriangle>();
}
