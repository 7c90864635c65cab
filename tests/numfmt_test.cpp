// The scene file's number formats against printf itself, over values chosen to catch wrong
// rounding, a wrong switch between fixed and exponent form, and lost signs.
//
// ONDREL_NUMFMT_COUNT sets how many values each random source draws (20000 by default).
#include "odlib/numfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Rng = std::mt19937_64;

size_t RandomCount() {
  const char* env = std::getenv("ONDREL_NUMFMT_COUNT");
  if (env != nullptr && *env != '\0') return std::strtoull(env, nullptr, 10);
  return 20000;
}

template <typename T>
std::string Printf(const char* format, T value) {
  char text[8192];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Hex(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

std::string Hex(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", value);
  return text;
}

// printf's "%f" text with the zeros that end its fraction left out, a bare point dropped and
// minus zero written 0, the slow way.
std::string Compact(std::string text) {
  if (text.find('.') == std::string::npos) return text;  // inf, nan
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// Formats every value both ways; reports the first mismatches in full and counts them all.
class Checker {
 public:
  void Double(double value) {
    std::string got = "<";  // the routines append; what stands before must stay
    AppendFixed6(got, value);
    Compare("%f", Hex(value), Printf("%f", value), got);
    std::string compact = "<";
    AppendCompact6(compact, value);
    Compare("compact %f", Hex(value), Compact(Printf("%f", value)), compact);
    LongDouble(value);
  }
  void LongDouble(long double value) {
    std::string general = "<";
    AppendGeneral(general, value);
    Compare("%Lg", Hex(value), Printf("%Lg", value), general);
    std::string fixed = "<";
    AppendFixed6(fixed, value);
    Compare("%Lf", Hex(value), Printf("%Lf", value), fixed);
  }
  // The value, its negation and `steps` neighbours on either side.
  void DoubleAround(double value, int steps) {
    double up = value, down = value;
    Double(value);
    Double(-value);
    for (int i = 0; i < steps; ++i) {
      up = std::nextafter(up, std::numeric_limits<double>::infinity());
      down = std::nextafter(down, -std::numeric_limits<double>::infinity());
      Double(up);
      Double(down);
      Double(-up);
      Double(-down);
    }
  }
  void LongDoubleAround(long double value, int steps) {
    long double up = value, down = value;
    LongDouble(value);
    LongDouble(-value);
    for (int i = 0; i < steps; ++i) {
      up = std::nextafter(up, std::numeric_limits<long double>::infinity());
      down = std::nextafter(down, -std::numeric_limits<long double>::infinity());
      LongDouble(up);
      LongDouble(down);
      LongDouble(-up);
      LongDouble(-down);
    }
  }
  // A decimal text read both as double and as long double, with its neighbours.
  void TextAround(const char* text, int steps) {
    DoubleAround(std::strtod(text, nullptr), steps);
    LongDoubleAround(std::strtold(text, nullptr), steps);
  }

  long checked() const { return checked_; }
  long failures() const { return failures_; }

 private:
  void Compare(const char* format, const std::string& value, const std::string& printed,
               const std::string& got) {
    ++checked_;
    std::string expected = "<";
    expected += printed;
    if (got == expected) return;
    if (++failures_ <= 10) {
      ADD_FAILURE() << format << " of " << value << ": printf gives \"" << printed << "\", ours \""
                    << got << "\"";
    }
  }
  long checked_ = 0;
  long failures_ = 0;
};

double DoubleFromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An x87 value from its 64-bit mantissa and its sign-and-exponent field.
long double LongDoubleFromParts(uint64_t mantissa, uint16_t signExp) {
  long double value = 0;
  unsigned char raw[sizeof value] = {};
  std::memcpy(raw, &mantissa, sizeof mantissa);
  std::memcpy(raw + 8, &signExp, sizeof signExp);
  std::memcpy(&value, raw, sizeof value);
  return value;
}

// A long double with a random 64-bit mantissa and a binary exponent in [low, high].
long double RandomLongDouble(Rng& rng, int low, int high) {
  uint64_t mantissa = rng() | uint64_t{1} << 63;
  int exp2 = std::uniform_int_distribution<int>(low, high)(rng);
  uint16_t signExp = static_cast<uint16_t>((exp2 + 16383) | ((rng() & 1) << 15));
  return LongDoubleFromParts(mantissa, signExp);
}

double RandomDouble(Rng& rng, int low, int high) {
  uint64_t fraction = rng() & ((uint64_t{1} << 52) - 1);
  uint64_t exp2 = static_cast<uint64_t>(std::uniform_int_distribution<int>(low, high)(rng));
  return DoubleFromBits(fraction | (exp2 + 1023) << 52 | (rng() & 1) << 63);
}

// Mostly huge or tiny values; a huge one prints thousands of digits, so fewer of them.
void RandomBits(Checker& check, Rng& rng, size_t count) {
  for (size_t i = 0; i < count / 32 + 1; ++i) {
    check.Double(DoubleFromBits(rng()));
    // Every exponent, normal and subnormal, with a mantissa that is valid for it.
    uint16_t signExp = static_cast<uint16_t>(rng() % 0x7fff | (rng() & 1) << 15);
    uint64_t mantissa = rng() >> 1;
    if ((signExp & 0x7fff) != 0) mantissa |= uint64_t{1} << 63;
    check.LongDouble(LongDoubleFromParts(mantissa, signExp));
  }
}

// Where the fast paths work: magnitudes from far below a millionth to far above 2^64.
void RandomMagnitudes(Checker& check, Rng& rng, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    check.Double(RandomDouble(rng, -70, 80));
    check.LongDouble(RandomLongDouble(rng, -70, 80));
  }
}

// Numbers as meshes hold them: coordinates typed or read, and a radius times a cosine.
void Coordinates(Checker& check, Rng& rng, size_t count) {
  std::uniform_real_distribution<double> unit(-1, 1);
  const double scales[] = {1, 10, 1000, 1e6};
  const long double rad = 3.14159 / 180.0L;
  for (size_t i = 0; i < count; ++i) {
    double scale = scales[i % 4];
    check.Double(unit(rng) * scale);
    long double radius = static_cast<long double>(unit(rng)) * scale;
    long double angle = static_cast<long double>(i % 720) * 0.5L * rad;
    check.LongDouble(radius * std::cos(angle));
    check.LongDouble(radius * std::sin(angle));
    check.LongDouble(std::cos(angle));
  }
}

// Halfway between two printed results, and the values next to it.
void RoundingBoundaries(Checker& check, Rng& rng, size_t count) {
  std::uniform_int_distribution<int64_t> millionths(0, 1000000000000);
  std::uniform_int_distribution<int64_t> sixDigits(100000, 999999);
  std::uniform_int_distribution<int> exp10(-20, 20);
  for (size_t i = 0; i < count / 8 + 1; ++i) {
    long double half = (static_cast<long double>(millionths(rng)) + 0.5L) / 1e6L;
    check.DoubleAround(static_cast<double>(half), 1);
    check.LongDoubleAround(half, 1);
    // Six significant digits and a half: where "%Lg" rounds.
    long double general = (static_cast<long double>(sixDigits(rng)) + 0.5L) *
                          std::pow(10.0L, static_cast<long double>(exp10(rng) - 5));
    check.LongDoubleAround(general, 1);
    check.DoubleAround(static_cast<double>(general), 1);
  }
}

// Values exactly halfway, which round to even: j / 128 for "%f" ("0.0078125" is one), and
// for "%Lg" j / 2^(6 - X) with X the decimal exponent (100000.5, 12345.25, ...).
void ExactTies(Checker& check, Rng& rng, size_t count) {
  std::uniform_int_distribution<int64_t> whole(0, 1 << 30);
  for (int64_t j = 1; j < 2048; j += 2) check.DoubleAround(std::ldexp(double(j), -7), 0);
  for (size_t i = 0; i < count / 4 + 1; ++i) {
    check.DoubleAround(static_cast<double>(whole(rng) * 128 + 1 + 2 * (i % 64)) / 128, 0);
  }
  for (int x = -4; x <= 12; ++x) {
    long double low = std::pow(10.0L, x), high = std::pow(10.0L, x + 1);
    long double scale = std::ldexp(1.0L, x - 6);
    auto first = static_cast<int64_t>(std::ceil(low / scale)) | 1;
    auto last = static_cast<int64_t>(high / scale);
    std::uniform_int_distribution<int64_t> odd(first / 2, (last - 1) / 2);
    check.LongDouble(static_cast<long double>(first) * scale);
    for (int k = 0; k < 200; ++k) {
      long double tie = static_cast<long double>(odd(rng) * 2 + 1) * scale;
      check.LongDoubleAround(tie, 0);
      check.DoubleAround(static_cast<double>(tie), 0);
    }
  }
}

void PowersOfTen(Checker& check, Rng&, size_t) {
  for (int p = -40; p <= 40; ++p) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", p);
    check.TextAround(text, 3);
  }
}

// Where "%Lg" changes between fixed and exponent form, or gains a digit by rounding.
void GeneralFormSwitch(Checker& check, Rng&, size_t) {
  const char* texts[] = {
      "1e-5",
      "1e-4",
      "9.99995e-5",
      "9.999995e-5",
      "9.9999949999e-5",
      "0.0001",
      "0.00099999",
      "0.0009999995",
      "0.99999949",
      "0.9999995",
      "9.999995",
      "99999.95",
      "99999.949999",
      "999999.4999",
      "999999.5",
      "999999.5000001",
      "1e6",
      "1000005",
      "9.999995e-15",
      "1e-14",
      "9.999995e-14",
      "1e-15",
      "9.9999949e-15",
      "5e-7",
      "4.9999999e-7",
      "5.0000001e-7",
      "1e-6",
      "4294967296",
      "9223372036854775807",
      "9223372036854775808",
      "18446744073709551615",
      "18446744073709551616",
      "1e19",
      "1e20",
  };
  for (const char* text : texts) check.TextAround(text, 5);
}

void Subnormals(Checker& check, Rng& rng, size_t count) {
  check.DoubleAround(std::numeric_limits<double>::denorm_min(), 3);
  check.DoubleAround(std::numeric_limits<double>::min(), 3);
  check.LongDoubleAround(std::numeric_limits<long double>::denorm_min(), 3);
  check.LongDoubleAround(std::numeric_limits<long double>::min(), 3);
  for (size_t i = 0; i < count / 4 + 1; ++i) {
    check.Double(DoubleFromBits(rng() & ((uint64_t{1} << 52) - 1)));
    check.LongDouble(LongDoubleFromParts(rng() >> 1, static_cast<uint16_t>((rng() & 1) << 15)));
  }
}

void Specials(Checker& check, Rng&, size_t) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double doubles[] = {
      0.0,    -0.0,   inf,   -inf, nan,   -nan,   1,
      -1,     0.5,    -0.5,  2,    1e300, -1e300, std::numeric_limits<double>::max(),
      0x1p53, 0x1p63, 0x1p64};
  for (double value : doubles) check.Double(value);
  const long double linf = std::numeric_limits<long double>::infinity();
  const long double lnan = std::numeric_limits<long double>::quiet_NaN();
  const long double longs[] = {0.0L,    -0.0L,     linf,
                               -linf,   lnan,      -lnan,
                               1e4000L, -1e-4000L, std::numeric_limits<long double>::max(),
                               0x1p63L, 0x1p64L};
  for (long double value : longs) check.LongDoubleAround(value, 2);
}

struct Source {
  const char* name;
  std::function<void(Checker&, Rng&, size_t)> run;
};

TEST(NumFmt, EveryFormatMatchesPrintf) {
  const std::vector<Source> sources = {
      {"random bits", RandomBits},
      {"random magnitudes", RandomMagnitudes},
      {"coordinates", Coordinates},
      {"rounding boundaries", RoundingBoundaries},
      {"exact ties", ExactTies},
      {"powers of ten", PowersOfTen},
      {"general form switch", GeneralFormSwitch},
      {"subnormals", Subnormals},
      {"specials", Specials},
  };
  const size_t count = RandomCount();
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    Rng rng(20261222);
    Checker check;
    source.run(check, rng, count);
    EXPECT_GT(check.checked(), 0);
    EXPECT_EQ(check.failures(), 0) << "of " << check.checked() << " values";
  }
}

// A few results written out, so that a printf that changed would show here too.
TEST(NumFmt, KnownTexts) {
  struct Row {
    long double value;
    const char* fixed;
    const char* general;
  };
  const std::vector<Row> rows = {
      {0.0L, "0.000000", "0"},
      {-0.0L, "-0.000000", "-0"},
      {2, "2.000000", "2"},
      {-0.5L, "-0.500000", "-0.5"},
      {0.0078125L, "0.007812", "0.0078125"},  // a tie goes to the even digit
      {0.0234375L, "0.023438", "0.0234375"},
      {999999.5L, "999999.500000", "1e+06"},
      {0.0001L, "0.000100", "0.0001"},
      {0.00001L, "0.000010", "1e-05"},
      {-1e-9L, "-0.000000", "-1e-09"},
      {123456.25L, "123456.250000", "123456"},
      {12345.25L, "12345.250000", "12345.2"},
      {1.0L / 3, "0.333333", "0.333333"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fixed);
    std::string fixed, general, fixedDouble;
    AppendFixed6(fixed, row.value);
    AppendGeneral(general, row.value);
    AppendFixed6(fixedDouble, static_cast<double>(row.value));
    EXPECT_EQ(fixed, row.fixed);
    EXPECT_EQ(fixedDouble, row.fixed);
    EXPECT_EQ(general, row.general);
  }
}

// Indices: every digit count, both sides of each power of ten, and random values of every size.
TEST(NumFmt, UnsignedMatchesToString) {
  std::vector<uint64_t> values = {std::numeric_limits<uint64_t>::max()};
  for (uint64_t power = 1; power <= 10000000000000000000u; power *= 10) {
    for (uint64_t near : {power - 1, power, power + 1, 2 * power, 9 * power + 7}) {
      values.push_back(near);
    }
    if (power == 10000000000000000000u) break;
  }
  Rng rng(20261224);
  for (size_t i = 0; i < RandomCount(); ++i) values.push_back(rng() >> (rng() % 64));
  long failures = 0;
  for (uint64_t value : values) {
    char text[48];
    std::memset(text, 'x', sizeof text);
    char* end = FastUnsigned(text, value);
    std::string got(text, static_cast<size_t>(end - text));
    if (got != std::to_string(value) && ++failures <= 10) {
      ADD_FAILURE() << value << " written as \"" << got << "\"";
    }
  }
  EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
}

}  // namespace
