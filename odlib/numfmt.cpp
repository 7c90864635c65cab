// Number formatting of the scene file, byte for byte as printf's "%lf", "%Lg" and "%Lf".
//
// printf prints the exact binary value rounded to the digits asked for, ties to even. The
// fast paths below do the same with integer arithmetic: a finite value is m * 2^e, and the
// digits are m * 10^d / 2^-e rounded, which a 128-bit product holds exactly as long as
// m * 10^d stays below 2^128. Values outside those limits (huge, tiny in exponent form,
// nan, inf) go to snprintf, so every path prints what printf prints.
#include "odlib/numfmt.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using u128 = unsigned __int128;

template <typename T>
void AppendPrintf(std::string& out, const char* format, T value) {
  char small[64];
  int n = std::snprintf(small, sizeof small, format, value);
  if (n < static_cast<int>(sizeof small)) {
    out.append(small, static_cast<size_t>(n));
    return;
  }
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(n) + 1);
  std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, format, value);
  out.resize(at + static_cast<size_t>(n));
}

// A finite value as (-1)^negative * mantissa * 2^exp2.
struct Binary {
  bool negative;
  uint64_t mantissa;
  int exp2;
};

// False for nan and inf.
bool Decompose(double value, Binary* b) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  b->negative = (bits >> 63) != 0;
  int field = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (field == 0x7ff) return false;
  b->mantissa = field == 0 ? fraction : fraction | uint64_t{1} << 52;
  b->exp2 = (field == 0 ? 1 : field) - 1075;
  return true;
}

// The x87 80-bit format: a 64-bit mantissa with its integer bit, then sign and exponent.
// False for nan, inf and the encodings no arithmetic produces (unnormals, pseudo-denormals).
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is expected to be the x87 80-bit format");
bool Decompose(long double value, Binary* b) {
  unsigned char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  uint64_t mantissa;
  uint16_t signExp;
  std::memcpy(&mantissa, raw, sizeof mantissa);
  std::memcpy(&signExp, raw + 8, sizeof signExp);
  b->negative = (signExp >> 15) != 0;
  int field = signExp & 0x7fff;
  bool integerBit = (mantissa >> 63) != 0;
  if (field == 0x7fff || integerBit != (field != 0)) return false;
  b->mantissa = mantissa;
  b->exp2 = (field == 0 ? 1 : field) - 16383 - 63;
  return true;
}

// n / 2^shift rounded to the nearest integer, ties to even. With shift >= 128 the result
// is 0, which is right because every caller's n is below 2^127 then.
u128 ShiftRounded(u128 n, int shift) {
  if (shift <= 0) return n;
  if (shift >= 128) return 0;
  u128 q = n >> shift;
  u128 rest = n - (q << shift);
  u128 half = u128{1} << (shift - 1);
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  return q;
}

constexpr uint64_t kPow10[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000,
                               1000000000000000000,
                               10000000000000000000u};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` with exactly `width` digits, leading zeros included; `width` is even.
char* WriteDigitsEven(char* at, uint64_t value, int width) {
  for (int i = width - 2; i >= 0; i -= 2) {
    std::memcpy(at + i, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  return at + width;
}

char* WriteUnsigned(char* at, uint64_t value) {
  char tmp[20];
  char* end = tmp + sizeof tmp;
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  std::memcpy(at, p, static_cast<size_t>(end - p));
  return at + (end - p);
}

// "%f": nullptr when the whole part does not fit in 64 bits.
char* FormatFixed6(const Binary& b, char* at) {
  uint64_t whole;
  uint64_t millionths = 0;
  if (b.exp2 >= 0) {
    if (b.exp2 >= 64 || (b.exp2 > 0 && (b.mantissa >> (64 - b.exp2)) != 0)) return nullptr;
    whole = b.mantissa << b.exp2;
  } else {
    int shift = -b.exp2;
    uint64_t fraction = b.mantissa;
    whole = 0;
    if (shift < 64) {
      whole = b.mantissa >> shift;
      fraction = b.mantissa & ((uint64_t{1} << shift) - 1);
    }
    // fraction * 10^6 < 2^84, so the product is exact.
    millionths = static_cast<uint64_t>(ShiftRounded(u128{fraction} * 1000000, shift));
    if (millionths == 1000000) {
      ++whole;  // cannot overflow: with a fraction the whole part is below 2^63
      millionths = 0;
    }
  }
  if (b.negative) *at++ = '-';
  at = WriteUnsigned(at, whole);
  *at++ = '.';
  return WriteDigitsEven(at, millionths, 6);
}

// Drops the trailing zeros of a fraction that begins at `point`, and the point itself
// when nothing is left behind it.
char* TrimFraction(char* point, char* end) {
  while (end > point + 1 && end[-1] == '0') --end;
  if (end == point + 1) --end;
  return end;
}

// "%Lg" (six significant digits): nullptr when the value needs more than a 128-bit
// product (exponent form outside 1e-14 to 1e6) or has a whole part of 2^63 or more.
char* FormatGeneral(const Binary& b, char* at) {
  if (b.negative) *at++ = '-';
  if (b.mantissa == 0) {
    *at++ = '0';
    return at;
  }
  if (b.exp2 >= 0) return nullptr;
  int shift = -b.exp2;
  int log2 = 63 - __builtin_clzll(b.mantissa) - shift;  // floor(log2 |value|)
  // floor(log2 * log10(2)); the decimal exponent is this or one more.
  int exp10 = (log2 * 78913) >> 18;
  uint64_t digits = 0;
  for (int tries = 0; tries < 4; ++tries) {
    int decimals = 5 - exp10;
    if (decimals < 0 || decimals > 19) return nullptr;
    // mantissa < 2^64 and 10^19 < 2^64: the product fits in 128 bits.
    u128 n = ShiftRounded(u128{b.mantissa} * kPow10[decimals], shift);
    if (n >= 1000000) {
      ++exp10;  // includes rounding up to the next power of ten: 999999.5 is 1e+06
    } else if (n < 100000) {
      --exp10;
    } else {
      digits = static_cast<uint64_t>(n);
      break;
    }
  }
  if (digits == 0) return nullptr;
  char six[6];
  WriteDigitsEven(six, digits, 6);
  if (exp10 < -4) {
    *at++ = six[0];
    char* point = at;
    *at++ = '.';
    std::memcpy(at, six + 1, 5);
    at = TrimFraction(point, at + 5);
    std::memcpy(at, "e-", 2);
    return WriteDigitsEven(at + 2, static_cast<uint64_t>(-exp10), 2);
  }
  if (exp10 >= 0) {
    std::memcpy(at, six, static_cast<size_t>(exp10) + 1);
    at += exp10 + 1;
    char* point = at;
    *at++ = '.';
    std::memcpy(at, six + exp10 + 1, static_cast<size_t>(5 - exp10));
    return TrimFraction(point, at + 5 - exp10);
  }
  std::memcpy(at, "0.0000", static_cast<size_t>(1 - exp10));
  char* point = at + 1;
  at += 1 - exp10;
  std::memcpy(at, six, 6);
  return TrimFraction(point, at + 6);
}

template <typename T>
void AppendFast(std::string& out, char* (*format)(const Binary&, char*), const char* printf,
                T value) {
  char text[48];
  Binary b;
  if (Decompose(value, &b)) {
    if (char* end = format(b, text)) {
      out.append(text, static_cast<size_t>(end - text));
      return;
    }
  }
  AppendPrintf(out, printf, value);
}

}  // namespace

void AppendFixed6(std::string& out, double value) {
  AppendFast(out, FormatFixed6, "%f", value);
}
void AppendGeneral(std::string& out, long double value) {
  AppendFast(out, FormatGeneral, "%Lg", value);
}
void AppendFixed6(std::string& out, long double value) {
  AppendFast(out, FormatFixed6, "%Lf", value);
}
