// Number formatting of the scene file, byte for byte as printf's "%lf", "%Lg" and "%Lf".
//
// printf prints the exact binary value rounded to the digits asked for, ties to even. The
// fast paths below do the same with integer arithmetic: a finite value is m * 2^e, and the
// digits are m * 10^d / 2^-e rounded, which a 128-bit product holds exactly as long as
// m * 10^d stays below 2^128. Values outside those limits (huge, tiny in exponent form,
// nan, inf) go to snprintf, so every path prints what printf prints. The texts of the
// values printed last are kept by their bits, since meshes print each vertex many times.
#include "odlib/numfmt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  b->mantissa = fraction | (field == 0 ? 0 : uint64_t{1} << 52);
  b->exp2 = (field == 0 ? 1 : field) - 1075;
  return true;
}

// The x87 80-bit format: a 64-bit mantissa with its integer bit, then sign and exponent.
// False for nan, inf and the encodings no arithmetic produces (unnormals, pseudo-denormals).
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is expected to be the x87 80-bit format");
bool Decompose(const long double& value, Binary* b) {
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

// n / 2^shift rounded to the nearest integer, ties to even, for shift >= 1. With shift >=
// 128 the result is 0, which is right because every caller's n is below 2^127 then.
// No branches on the data: which way a number rounds is as good as random.
u128 ShiftRounded(u128 n, int shift) {
  if (shift >= 128) return 0;
  u128 q = n >> shift;
  u128 rest = n & ((u128{1} << shift) - 1);
  u128 half = u128{1} << (shift - 1);
  bool up = (rest > half) | ((rest == half) & ((q & 1) != 0));
  return q + up;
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

void WritePair(char* at, uint32_t value) {
  std::memcpy(at, kDigitPairs + 2 * value, 2);
}

// The eight digits of value < 10^8 as the bytes of a word, the first digit lowest, leading
// zeros included. Computed in registers, all lanes at once: digits stored one by one and
// read back as a word would wait for the stores.
uint64_t EightDigits(uint32_t value) {
  uint64_t fours = value / 10000 | uint64_t{value % 10000} << 32;    // two lanes of 4 digits
  uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007f0000007f;  // each lane / 100
  uint64_t pairs = (fours - 100 * hundreds) << 16 | hundreds;        // four lanes of 2
  uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000f;        // each lane / 10
  uint64_t digits = tens | (pairs - 10 * tens) << 8;
  return digits + 0x3030303030303030;
}

void StoreWord(char* at, uint64_t word) {
  std::memcpy(at, &word, sizeof word);
}

// The three digits of each number below 1000, leading zeros included, as the bytes of a
// word, the first digit lowest: two loads make six digits, where EightDigits takes a chain
// of products.
struct ThreeDigitWords {
  uint32_t of[1000];
};
constexpr ThreeDigitWords MakeThreeDigitWords() {
  ThreeDigitWords words{};
  for (uint32_t i = 0; i < 1000; ++i) {
    words.of[i] = ('0' + i / 100) | ('0' + i / 10 % 10) << 8 | ('0' + i % 10) << 16;
  }
  return words;
}
constexpr ThreeDigitWords kThreeDigits = MakeThreeDigitWords();

// The six digits of value < 10^6 as the bytes of a word, leading zeros included.
uint64_t SixDigits(uint32_t value) {
  uint32_t high = value / 1000;
  return kThreeDigits.of[high] | uint64_t{kThreeDigits.of[value - 1000 * high]} << 24;
}

// The digits of value < 1000 without leading zeros, written at `at` (8 bytes stored); the end.
char* WriteBelowThousand(char* at, uint32_t value) {
  int count = 1 + (value >= 10) + (value >= 100);
  StoreWord(at, kThreeDigits.of[value] >> (8 * (3 - count)));
  return at + count;
}

int DigitCount(uint64_t value) {
  value |= 1;
  int guess = ((64 - __builtin_clzll(value)) * 1233) >> 12;  // floor(bits * log10(2))
  return guess + (value >= kPow10[guess] ? 1 : 0);
}

// Writes `value` and returns the end; writes up to 8 bytes past a short number.
char* WriteUnsigned(char* at, uint64_t value) {
  int count = DigitCount(value);
  if (count <= 8) {
    StoreWord(at, EightDigits(static_cast<uint32_t>(value)) >> (8 * (8 - count)));
    return at + count;
  }
  char* end = at + count;
  char* p = end;
  while (value >= 100) {
    p -= 2;
    WritePair(p, static_cast<uint32_t>(value % 100));
    value /= 100;
  }
  if (value >= 10) {
    WritePair(p - 2, static_cast<uint32_t>(value));
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}

// A short text held in the bytes of a 128-bit word, the first character lowest, and its
// length; the bytes behind the length are of no account. Built in registers and stored in
// one move: text stored piece by piece and read back at once (to keep it, to copy the
// line) would wait for the pieces.
struct ShortText {
  u128 word;
  int length;
};

void StoreText(char* at, const ShortText& text) {
  std::memcpy(at, &text.word, sizeof text.word);
}

ShortText WithSign(bool negative, ShortText text) {
  if (!negative) return text;
  return {text.word << 8 | '-', text.length + 1};
}

// The whole part and the millionths of "%f"; false when the whole part does not fit in
// 64 bits.
bool FixedParts(const Binary& b, uint64_t* whole, uint32_t* millionths) {
  *millionths = 0;
  if (b.exp2 >= 0) {
    if (b.exp2 >= 64 || (b.exp2 > 0 && (b.mantissa >> (64 - b.exp2)) != 0)) return false;
    *whole = b.mantissa << b.exp2;
    return true;
  }
  int shift = -b.exp2;
  *whole = shift < 64 ? b.mantissa >> (shift & 63) : 0;
  uint64_t fraction = b.mantissa - (*whole << (shift & 63));
  // fraction * 10^6 < 2^84, so the product is exact.
  uint64_t rounded = static_cast<uint64_t>(ShiftRounded(u128{fraction} * 1000000, shift));
  // Rounding up to a whole million carries into the whole part, which cannot overflow:
  // with a fraction it is below 2^63.
  bool carry = rounded == 1000000;
  *whole += carry;
  *millionths = static_cast<uint32_t>(carry ? 0 : rounded);
  return true;
}

// "%f" of a value whose whole part has at most 8 digits.
ShortText FixedShort(uint64_t whole, uint32_t millionths) {
  int count = DigitCount(whole);
  uint64_t digits = EightDigits(static_cast<uint32_t>(whole)) >> (8 * (8 - count));
  uint64_t fraction = '.' | (EightDigits(millionths) >> 16) << 8;
  return {u128{digits} | u128{fraction} << (8 * count), count + 7};
}

// How many of the six digits in the word `six` are left when trailing zeros go; one of
// them is not '0'.
int SignificantOfSix(uint64_t six) {
  // A zero byte for each '0'; the last digits are the highest bytes of the word.
  uint64_t marks = six ^ 0x303030303030u;
  return 6 - __builtin_clzll(marks << 16) / 8;
}

// FixedShort without the zeros that end the fraction, and without the point when the
// fraction is all zeros.
ShortText CompactShort(uint64_t whole, uint32_t millionths) {
  int count = DigitCount(whole);
  uint64_t digits = EightDigits(static_cast<uint32_t>(whole)) >> (8 * (8 - count));
  if (millionths == 0) return {digits, count};
  uint64_t six = EightDigits(millionths) >> 16;
  uint64_t fraction = '.' | six << 8;
  return {u128{digits} | u128{fraction} << (8 * count), count + 1 + SignificantOfSix(six)};
}

// "%f" of a value with a longer whole part, written at `at`.
char* FixedLong(bool negative, uint64_t whole, uint32_t millionths, char* at) {
  *at = '-';
  at += negative;
  at = WriteUnsigned(at, whole);
  StoreWord(at, '.' | (EightDigits(millionths) >> 16) << 8);
  return at + 7;
}

// 10^-15 to 10^6, to find the decimal exponent of a value from its magnitude.
constexpr long double kPow10Long[] = {1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L, 1e-9L, 1e-8L,
                                      1e-7L,  1e-6L,  1e-5L,  1e-4L,  1e-3L,  1e-2L,  1e-1L, 1e0L,
                                      1e1L,   1e2L,   1e3L,   1e4L,   1e5L,   1e6L};

// "%Lg" (six significant digits): false when the value needs more than a 128-bit product
// (exponent form outside 1e-14 to 1e6) or is 2^63 or more.
bool GeneralShort(const Binary& b, long double magnitude, ShortText* text) {
  if (b.mantissa == 0) {
    *text = WithSign(b.negative, {'0', 1});
    return true;
  }
  if (b.exp2 >= 0) return false;
  int shift = -b.exp2;
  int log2 = 63 - __builtin_clzll(b.mantissa) - shift;  // floor(log2 |value|)
  // floor(log2 * log10(2)) is the decimal exponent or one less; a comparison tells.
  int exp10 = (log2 * 78913) >> 18;
  if (exp10 < -16 || exp10 > 5) return false;
  exp10 += magnitude >= kPow10Long[exp10 + 16];
  // The exponent of the value rounded to six digits: one more when rounding reaches the
  // next power of ten (999999.5 prints as 1e+06). The loop also mends the rare case where
  // a power of ten below 1 is not exact in binary and the comparison was off.
  uint64_t digits = 0;
  for (int tries = 0; tries < 3 && digits == 0; ++tries) {
    int decimals = 5 - exp10;
    if (decimals < 0 || decimals > 19) return false;
    // mantissa < 2^64 and 10^19 < 2^64: the product fits in 128 bits.
    u128 n = ShiftRounded(u128{b.mantissa} * kPow10[decimals], shift);
    if (n >= 1000000) {
      ++exp10;
    } else if (n < 100000) {
      --exp10;
    } else {
      digits = static_cast<uint64_t>(n);
    }
  }
  if (digits == 0) return false;
  // The six digits as a word, the first digit lowest, then the significant ones among
  // them; shifts split the word where the point goes.
  uint64_t six = EightDigits(static_cast<uint32_t>(digits)) >> 16;
  int significant = SignificantOfSix(six);
  if (exp10 < -4) {
    // d.ddddde-XX, the point only with digits behind it.
    int mantissa = significant > 1 ? significant + 1 : 1;
    uint64_t point = (six & 0xff) | '.' << 8 | (six >> 8) << 16;
    uint64_t kept = point & ((uint64_t{1} << (8 * mantissa)) - 1);
    uint32_t exponent = static_cast<uint32_t>(-exp10);
    uint64_t tail = uint64_t{'e'} | uint64_t{'-'} << 8 | uint64_t{'0' + exponent / 10} << 16 |
                    uint64_t{'0' + exponent % 10} << 24;
    *text = WithSign(b.negative, {u128{kept} | u128{tail} << (8 * mantissa), mantissa + 4});
    return true;
  }
  if (exp10 >= 0) {
    int whole = exp10 + 1;  // 1 to 6 digits before the point
    uint64_t wholeMask = (uint64_t{1} << (8 * whole)) - 1;
    u128 word = (six & wholeMask) | uint64_t{'.'} << (8 * whole) | u128{six & ~wholeMask} << 8;
    *text = WithSign(b.negative, {word, significant > whole ? significant + 1 : whole});
    return true;
  }
  // 0.000ddd: up to three zeros behind the point.
  int lead = 1 - exp10;
  uint64_t zeros = 0x303030303030'2e30u & ((uint64_t{1} << (8 * lead)) - 1);  // "0.0000"
  *text = WithSign(b.negative, {u128{zeros} | u128{six} << (8 * lead), lead + significant});
  return true;
}

// The texts printed last, looked up by the value's bits. A mesh prints every vertex in
// several triangles (a fan's centre in all of them, an extrusion's outline nodes four
// times, its two z values in every wall), so most numbers were printed a moment ago.
// Direct-mapped: a value's slot is a hash of its bits; an empty slot has length 0.
struct CachedText {
  uint64_t low;   // the value's bits (a long double's mantissa)
  uint16_t high;  // a long double's sign and exponent; 0 for a double
  uint8_t length;
  char text[kNumberRoom];
};

template <int kSlotBits>
class TextCache {
 public:
  // Copies the text of (low, high) to `at` and returns its end; nullptr when not cached.
  char* Find(uint64_t low, uint16_t high, char* at) const {
    const CachedText& slot = slots_[Slot(low, high)];
    if (slot.length == 0 || slot.low != low || slot.high != high) return nullptr;
    std::memcpy(at, slot.text, kNumberRoom);
    return at + slot.length;
  }
  void Keep(uint64_t low, uint16_t high, const ShortText& text) {
    CachedText& slot = slots_[Slot(low, high)];
    slot.low = low;
    slot.high = high;
    slot.length = static_cast<uint8_t>(text.length);
    StoreText(slot.text, text);
  }
  // Keeps the text from `at` to `end` (the room behind it is copied along, unread).
  void Keep(uint64_t low, uint16_t high, const char* at, const char* end) {
    CachedText& slot = slots_[Slot(low, high)];
    slot.low = low;
    slot.high = high;
    slot.length = static_cast<uint8_t>(end - at);
    std::memcpy(slot.text, at, kNumberRoom);
  }

 private:
  static size_t Slot(uint64_t low, uint16_t high) {
    uint64_t hash = (low ^ uint64_t{high} << 48) * 0x9e3779b97f4a7c15u;
    return static_cast<size_t>(hash >> (64 - kSlotBits));
  }
  CachedText slots_[size_t{1} << kSlotBits] = {};
};

// One set for each thread: the pieces of a large mesh are formatted by several at once.
thread_local TextCache<8> fixedDoubles;
thread_local TextCache<8> fixedLongs;
// Smooth sweep triangles print the normal of every segment edge in every band.
thread_local TextCache<10> generalLongs;

struct LongBits {
  uint64_t low;
  uint16_t high;
};

LongBits BitsOf(const long double& value) {
  LongBits bits;
  unsigned char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  std::memcpy(&bits.low, raw, sizeof bits.low);
  std::memcpy(&bits.high, raw + 8, sizeof bits.high);
  return bits;
}

template <typename T, typename Format>
void AppendFast(std::string& out, Format format, const char* printf, const T& value) {
  char text[kNumberRoom];
  if (char* end = format(text, value)) {
    out.append(text, static_cast<size_t>(end - text));
  } else {
    AppendPrintf(out, printf, value);
  }
}

}  // namespace

namespace {

// "%f" at `at`, kept in `cache` under the value's bits.
template <typename Cache>
char* FixedAt(char* at, const Binary& b, Cache& cache, uint64_t low, uint16_t high) {
  uint64_t whole;
  uint32_t millionths;
  if (!FixedParts(b, &whole, &millionths)) return nullptr;
  if (whole < 100000000) {
    ShortText text = WithSign(b.negative, FixedShort(whole, millionths));
    StoreText(at, text);
    cache.Keep(low, high, text);
    return at + text.length;
  }
  char* end = FixedLong(b.negative, whole, millionths, at);
  cache.Keep(low, high, at, end);
  return end;
}

}  // namespace

char* FastFixed6(char* at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (char* end = fixedDoubles.Find(bits, 0, at)) return end;
  Binary b;
  return Decompose(value, &b) ? FixedAt(at, b, fixedDoubles, bits, 0) : nullptr;
}
char* FastGeneral(char* at, const long double& value) {
  LongBits bits = BitsOf(value);
  if (char* end = generalLongs.Find(bits.low, bits.high, at)) return end;
  Binary b;
  ShortText text;
  if (!Decompose(value, &b) || !GeneralShort(b, value < 0 ? -value : value, &text)) return nullptr;
  StoreText(at, text);
  generalLongs.Keep(bits.low, bits.high, text);
  return at + text.length;
}
char* FastFixed6(char* at, const long double& value) {
  LongBits bits = BitsOf(value);
  if (char* end = fixedLongs.Find(bits.low, bits.high, at)) return end;
  Binary b;
  return Decompose(value, &b) ? FixedAt(at, b, fixedLongs, bits.low, bits.high) : nullptr;
}

namespace {

// FastCompact6 of a value that is not of the form the fast path below takes.
char* CompactOfAny(char* at, double value) {
  Binary b;
  uint64_t whole;
  uint32_t millionths;
  if (!Decompose(value, &b) || !FixedParts(b, &whole, &millionths)) return nullptr;
  bool negative = b.negative && (whole != 0 || millionths != 0);
  if (whole < 100000000) {
    ShortText text = WithSign(negative, CompactShort(whole, millionths));
    StoreText(at, text);
    return at + text.length;
  }
  char* end = FixedLong(negative, whole, millionths, at);
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  return end;
}

// Most coordinates lie between 2^-11 and 10^8 in size: their fraction is exact as the 64
// bits behind a binary point, so one 64-bit product gives the millionths and what is left
// below them, which decides the rounding.
inline char* CompactAt(char* at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int shift = 1075 - static_cast<int>((bits >> 52) & 0x7ff);
  if (shift < 1 || shift > 63) return CompactOfAny(at, value);
  uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  uint64_t whole = mantissa >> shift;
  uint64_t fraction = (mantissa - (whole << shift)) << (64 - shift);
  u128 product = u128{fraction} * 1000000;
  uint64_t millionths = static_cast<uint64_t>(product >> 64);
  uint64_t below = static_cast<uint64_t>(product);
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  millionths += (below > kHalf) | ((below == kHalf) & (millionths & 1));
  bool carry = millionths == 1000000;
  whole += carry;
  millionths = carry ? 0 : millionths;
  if (whole >= 100000000) return CompactOfAny(at, value);
  *at = '-';
  at += (bits >> 63) & (whole != 0 || millionths != 0);
  if (whole < 1000) {
    at = WriteBelowThousand(at, static_cast<uint32_t>(whole));
  } else {
    int count = DigitCount(whole);
    StoreWord(at, EightDigits(static_cast<uint32_t>(whole)) >> (8 * (8 - count)));
    at += count;
  }
  if (millionths == 0) return at;
  uint64_t six = SixDigits(static_cast<uint32_t>(millionths));
  StoreWord(at, '.' | six << 8);
  return at + 1 + SignificantOfSix(six);
}

inline char* UnsignedAt(char* at, uint64_t value) {
  if (value >= 1000000000) return WriteUnsigned(at, value);
  if (value >= 1000000) {
    uint32_t millions = static_cast<uint32_t>(value / 1000000);
    at = WriteBelowThousand(at, millions);
    StoreWord(at, SixDigits(static_cast<uint32_t>(value - uint64_t{millions} * 1000000)));
    return at + 6;
  }
  int count = DigitCount(value);
  StoreWord(at, SixDigits(static_cast<uint32_t>(value)) >> (8 * (6 - count)));
  return at + count;
}

}  // namespace

char* FastCompact6(char* at, double value) {
  return CompactAt(at, value);
}

char* FastCompactVector(char* at, const double* v) {
  *at++ = '<';
  for (int i = 0; i < 3; ++i) {
    at = CompactAt(at, v[i]);
    if (at == nullptr) return nullptr;
    *at++ = i < 2 ? ',' : '>';
  }
  return at;
}

char* FastUnsigned(char* at, uint64_t value) {
  return UnsignedAt(at, value);
}

char* FastIndices(char* at, uint64_t a, uint64_t b, uint64_t c) {
  *at++ = '<';
  at = UnsignedAt(at, a);
  *at++ = ',';
  at = UnsignedAt(at, b);
  *at++ = ',';
  at = UnsignedAt(at, c);
  *at++ = '>';
  return at;
}

void AppendCompact6(std::string& out, double value) {
  char text[kNumberRoom];
  if (char* end = FastCompact6(text, value)) {
    out.append(text, static_cast<size_t>(end - text));
    return;
  }
  std::string fixed;
  AppendPrintf(fixed, "%f", value);
  size_t point = fixed.find('.');
  if (point != std::string::npos) {
    size_t last = fixed.find_last_not_of('0');
    fixed.resize(last == point ? point : last + 1);
  }
  out.append(fixed == "-0" ? "0" : fixed);
}

void AppendFixed6(std::string& out, double value) {
  AppendFast(
      out, [](char* at, double v) { return FastFixed6(at, v); }, "%f", value);
}
double Fixed6Value(double value) {
  std::string text;
  AppendFixed6(text, value);
  return std::strtod(text.c_str(), nullptr);
}
void AppendGeneral(std::string& out, long double value) {
  AppendFast(
      out, [](char* at, const long double& v) { return FastGeneral(at, v); }, "%Lg", value);
}
void AppendFixed6(std::string& out, long double value) {
  AppendFast(
      out, [](char* at, const long double& v) { return FastFixed6(at, v); }, "%Lf", value);
}
