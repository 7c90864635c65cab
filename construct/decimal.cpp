// The conversion of a decimal number in a coordinate file to the nearest double.
//
// fast_float (Debian's libfast-float-dev, header only) rounds every decimal form exactly as
// strtod does, in about half the time of the standard library's conversions, for the
// forms the coordinate reader's own quick path does not take: exponents and more than 16
// digits. Its names stay in this file.
#include "construct/decimal.h"

#include <fast_float/fast_float.h>

#include <system_error>

const char* ParseDecimal(const char* first, const char* last, double* value) {
  const char* digits = (first < last && *first == '-') ? first + 1 : first;
  // fast_float would also read "inf" and "nan", which a coordinate file does not hold as
  // numbers.
  if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return nullptr;
  fast_float::from_chars_result result = fast_float::from_chars(first, last, *value);
  return result.ec == std::errc() ? result.ptr : nullptr;
}
