// Template output shared by the writers, and the state tests they all make.
#include <cstring>

#include "odlib/numfmt.h"
#include "odlib/odlib.h"

Lang SceneLang() {
  if (pf->FileFormat == "DKB") return Lang::DKB;
  if (pf->FileFormat == "POV") return pf->PovLevel == "3.7" ? Lang::POV37 : Lang::POV;
  return Lang::None;
}

bool FileIsOn() {
  return pf->FileStat == "ON";
}

namespace {

// The line of `tmpl` and `values` written at `line`, which has room for the template and
// every value; nullptr when a value needs printf.
char* FormatLine(char* line, std::string_view tmpl, std::initializer_list<double> values) {
  char* at = line;
  const double* next = values.begin();
  const char* end = tmpl.data() + tmpl.size();
  for (const char* p = tmpl.data(); p < end;) {
    if (*p == '%' && next != values.end() && end - p >= 3 && p[1] == 'l' && p[2] == 'f') {
      at = FastFixed6(at, *next++);
      if (at == nullptr) return nullptr;
      p += 3;
    } else {
      *at++ = *p++;
    }
  }
  return at;
}

// The same through the appending forms, for any template and any value.
void AppendLine(std::string& out, std::string_view tmpl, std::initializer_list<double> values) {
  const double* next = values.begin();
  for (size_t pos = 0;;) {
    size_t mark = next == values.end() ? std::string_view::npos : tmpl.find("%lf", pos);
    if (mark == std::string_view::npos) {
      out.append(tmpl.substr(pos));
      return;
    }
    out.append(tmpl.substr(pos, mark - pos));
    AppendFixed6(out, *next++);
    pos = mark + 3;
  }
}

}  // namespace

// A statement line is built on the stack and goes to the scene file in one piece; a long
// template, or a value that only printf prints, takes the appending road.
void odEmit(std::string_view tmpl, std::initializer_list<double> values) {
  std::string& out = pf->out.Buffer();
  if (values.size() == 0) {
    out.append(tmpl);
    pf->out.Written();
    return;
  }
  char line[512];
  char* end = nullptr;
  if (tmpl.size() + values.size() * kNumberRoom <= sizeof line) {
    end = FormatLine(line, tmpl, values);
  }
  if (end != nullptr) {
    out.append(line, static_cast<size_t>(end - line));
  } else {
    AppendLine(out, tmpl, values);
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
