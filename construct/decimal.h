// The numbers of a coordinate file: a token's decimal number to the nearest double (or long
// double), as strtod (strtold) gives it. Two quick paths take the usual coordinate, each
// giving the correctly rounded value and so the same double: ReadDecimal's for any text,
// PlainDecimal's, a word at a time, for the chunk readers' texts that have room behind them.
// The quick paths are small and called for every number, so they stand here, inline where
// they are called; the other forms go to decimal.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace decimal_detail {

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal without exponent whose digits make an integer below 2^53 and that has at most
// 22 digits behind the point, the usual coordinate, read in one pass: integer and power of
// ten are exact doubles, so their one correctly rounded quotient is the correctly rounded
// value. False for anything else (an exponent, more digits, no digits at all).
inline bool QuickDecimal(const char* text, double* value, const char** end) {
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint64_t digits = 0;
  int count = 0, behindPoint = 0;
  bool point = false;
  for (;; ++p) {
    if (*p == '.' && !point) {
      point = true;
    } else if (IsDigit(*p)) {
      if (++count > 16) return false;
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
      behindPoint += point ? 1 : 0;
    } else {
      break;
    }
  }
  if (count == 0 || *p == 'e' || *p == 'E') return false;
  if (digits >= uint64_t{1} << 53 || behindPoint > 22) return false;
  double quotient = static_cast<double>(digits) / kExactPowersOfTen[behindPoint];
  *value = negative ? -quotient : quotient;
  *end = p;
  return true;
}

// A mark in the high bit of each of the eight bytes of `word` that is no digit.
inline uint64_t NonDigits(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu, kHigh = 0x8080808080808080u;
  uint64_t values = word ^ 0x3030303030303030u;  // a digit's byte is its value, 0 to 9
  // 0x76 takes a value of 10 or more to the high bit, and no byte overflows into the next.
  return (((values & kLow7) + 0x7676767676767676u) | values) & kHigh;
}

// Behind the run of digits that begins at `p`; the text has room behind it.
inline const char* PastDigits(const char* p) {
  for (;;) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (uint64_t marks = NonDigits(word)) return p + __builtin_ctzll(marks) / 8;
    p += sizeof word;
  }
}

// The value of the `n` digits (at most 8) at `p`; the text has room behind them.
inline uint64_t DigitsValue(const char* p, ptrdiff_t n) {
  if (n == 0) return 0;
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  // The digits' values into the highest bytes, zeros before them; the first digit is the
  // lowest byte of the word.
  word = (word ^ 0x3030303030303030u) << (8 * (8 - n));
  // Pairs, fours, then all eight: each step joins two neighbouring numbers into one.
  word = (word * 10 + (word >> 8)) & 0x00ff00ff00ff00ffu;
  word = (word * 100 + (word >> 16)) & 0x0000ffff0000ffffu;
  return (word * 10000 + (word >> 32)) & 0xffffffffu;
}

// Converts the decimal number that starts at `first` (an optional minus sign, digits with
// an optional point, an optional exponent), reading no further than `last`, to the double
// strtod gives for it, and returns where the number ends; nullptr when no digit comes
// before the point's end. A plus sign, "inf", "nan" and hexadecimal forms are not read.
const char* ParseDecimal(const char* first, const char* last, double* value);

// A number the quick path does not take: an exponent, more digits. A plus sign is read
// here, as strtod reads it; fast_float reads only the minus sign.
inline double OtherDecimal(const char* token, const char** end) {
  const char* number = *token == '+' ? token + 1 : token;
  if (number != token && *number == '-') return 0;
  double value = 0;
  const char* numberEnd = ParseDecimal(number, number + std::strlen(number), &value);
  if (numberEnd == nullptr) return 0;
  *end = numberEnd;
  return value;
}

}  // namespace decimal_detail

// The number of the token that starts at `token` (a text ended by a NUL) into `value`: a
// sign, digits with a point, an exponent, read up to the first character that is none of
// these. A token that begins with no decimal number gives 0, and so do "inf", "nan" and
// "+-1"; a hexadecimal form gives the number 0 it begins with. `end` is moved to where the
// number ended when that is known, and left where it was otherwise.
inline void ReadDecimal(const char* token, double* value, const char** end) {
  double quick = 0;
  *value = decimal_detail::QuickDecimal(token, &quick, end)
               ? quick
               : decimal_detail::OtherDecimal(token, end);
}
// The same in long double precision, through strtold; `end` is left where it was.
void ReadDecimal(const char* token, long double* value, const char** end);

// A character that ends a token of a data line: a delimiter or the text's end.
inline bool IsTokenEnd(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\0';
}

// A plain decimal token, the usual coordinate: a sign, at most 9 digits before the point
// (leading zeros aside) and at most 6 behind it, ended by IsTokenEnd. `value` is the one
// ReadDecimal gives it (its digits over a power of ten, both exact, so their quotient is the
// correctly rounded value), and `text`, of `length` characters, the compact text of the mesh2
// block for that value: a double this near a decimal of six places prints back as that
// decimal, with the trailing zeros dropped and no minus before a zero; none when `text` is
// null. The value is not worked out where `value` is null: a point's text alone takes less
// time. `end` is moved behind the token. False for a token of any other form. The text at
// `*end` has room behind it for eight bytes read past its end, and so has `text`.
inline bool PlainDecimal(const char** end, char* text, size_t* length, double* value) {
  using namespace decimal_detail;
  const char* p = *end;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const char* digitsStart = p;
  const char* whole = p;  // the whole part without its leading zeros
  while (*whole == '0') ++whole;
  p = PastDigits(whole);
  const char* wholeEnd = p;
  const char* fraction = p;
  if (*p == '.') {
    fraction = ++p;
    p = PastDigits(p);
  }
  const char* fractionEnd = p;
  bool anyDigit = wholeEnd != digitsStart || fractionEnd != fraction;
  if (!anyDigit || !IsTokenEnd(*p)) return false;
  const ptrdiff_t wholeDigits = wholeEnd - whole, fractionDigits = fractionEnd - fraction;
  if (wholeDigits > 9 || fractionDigits > 6) return false;
  if (value != nullptr) {
    uint64_t digits = wholeDigits == 9 ? static_cast<uint64_t>(whole[0] - '0') * 100000000 +
                                             DigitsValue(whole + 1, 8)
                                       : DigitsValue(whole, wholeDigits);
    digits = digits * static_cast<uint64_t>(kExactPowersOfTen[fractionDigits]) +
             DigitsValue(fraction, fractionDigits);
    double magnitude = static_cast<double>(digits) / kExactPowersOfTen[fractionDigits];
    *value = negative ? -magnitude : magnitude;
  }
  *end = p;
  if (text == nullptr) return true;
  const char* kept = fractionEnd;
  while (kept > fraction && kept[-1] == '0') --kept;
  // The whole part begins with a digit other than 0, if it has any.
  const bool zero = whole == wholeEnd && kept == fraction;
  // The digits are copied a word at a time: the line has room behind it, and so has `text`.
  char* t = text;
  *t = '-';
  t += negative && !zero;
  *t = '0';
  t += whole == wholeEnd;
  std::memcpy(t, whole, 8);
  if (wholeDigits > 8) t[8] = whole[8];
  t += wholeDigits;
  if (kept > fraction) {
    std::memcpy(t, fraction - 1, 8);  // the point and the digits behind it
    t += 1 + (kept - fraction);
  }
  *length = static_cast<size_t>(t - text);
  return true;
}
