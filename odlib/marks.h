// Statement templates with number marks, filled with their values: "%lf" takes a double as
// printf prints it, "%Lf" and "%Lg" a long double.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "odlib/numfmt.h"

// Inline, as the sweep fills millions of vertex lines with it.
namespace marks_detail {

inline constexpr size_t kNoMark = std::string_view::npos;

// The first mark of `tmpl` from `pos` on that takes a T, or kNoMark.
template <typename T>
inline size_t NextMark(std::string_view tmpl, size_t pos) {
  for (;; ++pos) {
    pos = tmpl.find('%', pos);
    if (pos == kNoMark || tmpl.size() - pos < 3) return kNoMark;
    const char size = tmpl[pos + 1], form = tmpl[pos + 2];
    if constexpr (std::is_same_v<T, double>) {
      if (size == 'l' && form == 'f') return pos;
    } else {
      if (size == 'L' && (form == 'f' || form == 'g')) return pos;
    }
  }
}

// The number of the mark whose form letter is `form`, in place or appended.
inline char* FastMark(char* at, char, const double& value) {
  return FastFixed6(at, value);
}
inline char* FastMark(char* at, char form, const long double& value) {
  return form == 'g' ? FastGeneral(at, value) : FastFixed6(at, value);
}
inline void AppendMark(std::string& out, char, const double& value) {
  AppendFixed6(out, value);
}
inline void AppendMark(std::string& out, char form, const long double& value) {
  if (form == 'g') {
    AppendGeneral(out, value);
  } else {
    AppendFixed6(out, value);
  }
}

// The filled line written at `line`, which has room for the template and every value; nullptr
// when a value needs printf.
template <typename T>
inline char* FillInPlace(char* line, std::string_view tmpl, const T* values, size_t count) {
  char* at = line;
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t mark = NextMark<T>(tmpl, pos);
    if (mark == kNoMark) break;
    at = std::copy_n(tmpl.data() + pos, mark - pos, at);
    at = FastMark(at, tmpl[mark + 2], values[i]);
    if (at == nullptr) return nullptr;
    pos = mark + 3;
  }
  return std::copy_n(tmpl.data() + pos, tmpl.size() - pos, at);
}

}  // namespace marks_detail

// Appends `tmpl` to `out` with each of its marks, in turn, replaced by the next of the `count`
// `values`; a mark for another type, or one beyond the last value, stays as it stands. The line
// is built on the stack and appended in one piece, unless the template is long or a value is one
// only printf prints.
template <typename T>
void FillMarks(std::string& out, std::string_view tmpl, const T* values, size_t count) {
  char line[512];
  char* end = nullptr;
  if (tmpl.size() + count * kNumberRoom <= sizeof line) {
    end = marks_detail::FillInPlace(line, tmpl, values, count);
  }
  if (end != nullptr) {
    out.append(line, static_cast<size_t>(end - line));
    return;
  }
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t mark = marks_detail::NextMark<T>(tmpl, pos);
    if (mark == marks_detail::kNoMark) break;
    out.append(tmpl.substr(pos, mark - pos));
    marks_detail::AppendMark(out, tmpl[mark + 2], values[i]);
    pos = mark + 3;
  }
  out.append(tmpl.substr(pos));
}

inline void FillMarks(std::string& out, std::string_view tmpl,
                      std::initializer_list<double> values) {
  FillMarks(out, tmpl, values.begin(), values.size());
}
inline void FillMarks(std::string& out, std::string_view tmpl,
                      std::initializer_list<long double> values) {
  FillMarks(out, tmpl, values.begin(), values.size());
}
