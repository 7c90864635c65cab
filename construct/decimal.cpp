// The numbers of a coordinate file that the quick paths of decimal.h do not take.
//
// fast_float (Debian's libfast-float-dev, header only) rounds every decimal form exactly as
// strtod does, in about half the time of the standard library's conversions, for the
// forms the quick path does not take: exponents and more than 16 digits. Its names stay in
// this file.
#include "construct/decimal.h"

#include <fast_float/fast_float.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace {

using decimal_detail::IsDigit;

// The length of the decimal number at the start of `s`: a sign, digits with a point, an
// exponent. Hexadecimal forms, "inf" and "nan" are not numbers in a coordinate file, so
// "0x10" gives the number 0 it begins with and "inf" gives 0.
size_t DecimalLength(const char* s) {
  size_t at = (*s == '+' || *s == '-') ? 1 : 0;
  size_t digits = 0;
  for (; IsDigit(s[at]); ++at) ++digits;
  if (s[at] == '.') {
    for (++at; IsDigit(s[at]); ++at) ++digits;
  }
  if (digits == 0) return 0;
  if (s[at] == 'e' || s[at] == 'E') {
    size_t exp = at + 1;
    if (s[exp] == '+' || s[exp] == '-') ++exp;
    if (IsDigit(s[exp])) {
      while (IsDigit(s[exp])) ++exp;
      at = exp;
    }
  }
  return at;
}

}  // namespace

const char* decimal_detail::ParseDecimal(const char* first, const char* last, double* value) {
  const char* digits = (first < last && *first == '-') ? first + 1 : first;
  // fast_float would also read "inf" and "nan", which a coordinate file does not hold as
  // numbers.
  if (digits == last || !(IsDigit(*digits) || *digits == '.')) return nullptr;
  fast_float::from_chars_result result = fast_float::from_chars(first, last, *value);
  return result.ec == std::errc() ? result.ptr : nullptr;
}

void ReadDecimal(const char* token, long double* value, const char**) {
  *value = 0;
  size_t length = DecimalLength(token);
  if (length == 0) return;
  char* end = nullptr;
  *value = std::strtold(token, &end);
  if (end == token + length) return;
  // The library took more than the decimal form ("0x..."): convert that form alone.
  std::string decimal(token, length);
  *value = std::strtold(decimal.c_str(), &end);
}
