// Template output shared by the writers, and the state tests they all make.
#include <cstring>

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

// Numbers are formatted straight into a line on the stack, which goes to the scene file
// in one piece; a value only printf can print takes the slow road.
void odEmit(std::string_view tmpl, std::initializer_list<double> values) {
  std::string& out = pf->out.Buffer();
  char line[512];
  char* at = line;
  const double* next = values.begin();
  size_t room = sizeof line - kNumberRoom;
  for (size_t pos = 0;;) {
    size_t mark = next == values.end() ? std::string_view::npos : tmpl.find("%lf", pos);
    std::string_view text = tmpl.substr(pos, mark == std::string_view::npos ? mark : mark - pos);
    if (static_cast<size_t>(at - line) + text.size() > room) {
      out.append(line, static_cast<size_t>(at - line));
      out.append(text);
      at = line;
    } else {
      std::memcpy(at, text.data(), text.size());
      at += text.size();
    }
    if (mark == std::string_view::npos) break;
    if (char* end = FastFixed6(at, *next)) {
      at = end;
    } else {
      out.append(line, static_cast<size_t>(at - line));
      AppendFixed6(out, *next);
      at = line;
    }
    ++next;
    pos = mark + 3;
  }
  out.append(line, static_cast<size_t>(at - line));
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
