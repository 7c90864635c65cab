// Statement templates with number marks, filled with their values: "%lf" takes a double as
// printf prints it, "%Lf" and "%Lg" a long double.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Appends `tmpl` to `out` with each of its marks, in turn, replaced by the next of the `count`
// `values`; a mark for another type, or one beyond the last value, stays as it stands. The line
// is built on the stack and appended in one piece, unless the template is long or a value is one
// only printf prints.
void FillMarks(std::string& out, std::string_view tmpl, const double* values, size_t count);
void FillMarks(std::string& out, std::string_view tmpl, const long double* values, size_t count);

inline void FillMarks(std::string& out, std::string_view tmpl,
                      std::initializer_list<double> values) {
  FillMarks(out, tmpl, values.begin(), values.size());
}
inline void FillMarks(std::string& out, std::string_view tmpl,
                      std::initializer_list<long double> values) {
  FillMarks(out, tmpl, values.begin(), values.size());
}
