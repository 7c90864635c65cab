// Template output shared by the writers, and the state tests they all make.
#include "odlib/numfmt.h"
#include "odlib/odlib.h"

Lang SceneLang() {
  if (pf->FileFormat == "DKB") return Lang::DKB;
  if (pf->FileFormat == "POV") return Lang::POV;
  return Lang::None;
}

bool FileIsOn() {
  return pf->FileStat == "ON";
}

void odEmit(std::string_view tmpl, std::initializer_list<double> values) {
  std::string& out = pf->out.Buffer();
  const double* next = values.begin();
  for (size_t pos = 0;;) {
    size_t mark = tmpl.find("%lf", pos);
    if (mark == std::string_view::npos || next == values.end()) {
      out.append(tmpl.substr(pos));
      break;
    }
    out.append(tmpl.substr(pos, mark - pos));
    AppendFixed6(out, *next++);
    pos = mark + 3;
  }
  pf->out.Written();
}

void odEmitText(std::string_view tmpl, std::string_view text) {
  std::string& out = pf->out.Buffer();
  size_t mark = tmpl.find("%s");
  if (mark == std::string_view::npos) {
    out.append(tmpl);
  } else {
    out.append(tmpl.substr(0, mark));
    out.append(text);
    out.append(tmpl.substr(mark + 2));
  }
  pf->out.Written();
}
