// Template output shared by the writers, and the state tests they all make.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "odlib/marks.h"
#include "odlib/odlib.h"

namespace {

// Whether `text` is `word`: a comparison of known length, which the compiler makes a few
// loads rather than a call, for the writers ask it for every triangle of a mesh.
template <size_t N>
bool Is(const std::string& text, const char (&word)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

}  // namespace

Lang SceneLang() {
  if (Is(pf->FileFormat, "DKB")) return Lang::DKB;
  if (Is(pf->FileFormat, "POV")) return Is(pf->PovLevel, "3.7") ? Lang::POV37 : Lang::POV;
  return Lang::None;
}

bool FileIsOn() {
  return Is(pf->FileStat, "ON");
}

Lang LangOfMember() {
  return FileIsOn() ? SceneLang() : Lang::None;
}

Lang LangOutsideObjects() {
  if (pf->FileStat != "ON" || pf->ObjStat != "OFF") return Lang::None;
  return SceneLang();
}

std::string_view NoInsideWarning() {
  if (pf->CsgType == "union") return "";
  return "\nWarning: triangles have no inside: an intersection or difference shows nothing of "
         "them\n";
}

namespace {

size_t FixedLength(double v) {
  return static_cast<size_t>(std::snprintf(nullptr, 0, "%f", v));
}
size_t FixedLength(long double v) {
  return static_cast<size_t>(std::snprintf(nullptr, 0, "%Lf", v));
}

// The smallest positive T whose "%f" text is longer than `limit`: near the power of ten of
// as many digits before the point, where the text grows by one.
template <typename T>
T SmallestTooLong(size_t limit) {
  const std::string power = "1e" + std::to_string(limit - 7);
  T from = static_cast<T>(std::strtold(power.c_str(), nullptr));
  const T inf = std::numeric_limits<T>::infinity();
  while (FixedLength(from) <= limit) from = std::nextafter(from, inf);
  for (T below = std::nextafter(from, T{0}); FixedLength(below) > limit;
       below = std::nextafter(from, T{0}))
    from = below;
  return from;
}

template <typename T>
T TooLargeIn(Lang lang) {
  static const LangRows<T> rows = {SmallestTooLong<T>(kNumberTextLimit[0]),
                                   SmallestTooLong<T>(kNumberTextLimit[1]),
                                   SmallestTooLong<T>(kNumberTextLimit[2])};
  if (lang == Lang::None) return std::numeric_limits<T>::infinity();
  return InLang(rows, lang);
}

}  // namespace

double TooLargeFrom(Lang lang) {
  return TooLargeIn<double>(lang);
}
long double TooLargeFromLong(Lang lang) {
  return TooLargeIn<long double>(lang);
}

void odEmit(std::string_view tmpl, std::initializer_list<double> values) {
  std::string& out = pf->out.Buffer();
  if (values.size() == 0) {
    out.append(tmpl);
  } else {
    FillMarks(out, tmpl, values);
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
