// Coordinate numbers against strtod itself: the fast decimal conversion must give the
// same double for every decimal form a coordinate file may hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "construct/coordfile.h"

namespace {

size_t RandomCount() {
  const char* env = std::getenv("ONDREL_NUMFMT_COUNT");
  if (env != nullptr && *env != '\0') return std::strtoull(env, nullptr, 10);
  return 20000;
}

// Random decimal texts: signs, long and short digit runs, points anywhere, exponents far
// into overflow and underflow, and values printed from doubles with 17 digits (the ones
// next to a rounding boundary).
std::string RandomDecimal(std::mt19937_64& rng) {
  std::string text;
  switch (rng() % 3) {
    case 0:
      text.push_back('-');
      break;
    case 1:
      text.push_back('+');
      break;
  }
  int digits = 1 + static_cast<int>(rng() % 30);
  int point = static_cast<int>(rng() % (digits + 2)) - 1;
  for (int i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + rng() % 10);
  }
  if (rng() % 2 == 0) {
    text += (rng() % 2 == 0) ? 'e' : 'E';
    if (rng() % 2 == 0) text += (rng() % 2 == 0) ? '-' : '+';
    text += std::to_string(rng() % 340);
  }
  return text;
}

TEST(CoordNumbers, DecimalFormsConvertAsStrtodDoes) {
  std::mt19937_64 rng(7);
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "1e400",
                                    "-1e400",
                                    "1e-400",
                                    "4.9e-324",
                                    "2.4e-324",
                                    "2.5e-324",
                                    "1.",
                                    ".5",
                                    "-.5e3",
                                    "1.e5",
                                    "007",
                                    "1e-310",
                                    "1e308",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "0.1",
                                    "123.456789",
                                    "9007199254740993"};
  size_t count = RandomCount();
  for (size_t i = 0; i < count; ++i) texts.push_back(RandomDecimal(rng));
  std::uniform_real_distribution<double> coordinate(-1e4, 1e4);
  for (size_t i = 0; i < count; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", coordinate(rng));
    texts.push_back(text);
    // The usual forms of a coordinate file: a few decimals, no exponent.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(i % 12), coordinate(rng));
    texts.push_back(text);
    // Halfway between two doubles: a 17-digit print with more digits behind it.
    std::snprintf(text, sizeof text, "%.17g5", coordinate(rng));
    if (std::strchr(text, 'e') == nullptr) texts.push_back(text);
    // Any finite double, in exponent form, at full and at short precision.
    double any;
    do {
      uint64_t bits = rng();
      std::memcpy(&any, &bits, sizeof any);
    } while (!std::isfinite(any));
    std::snprintf(text, sizeof text, "%.17e", any);
    texts.push_back(text);
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(i % 9), any);
    texts.push_back(text);
  }
  int failures = 0;
  for (const std::string& text : texts) {
    double got[1];
    std::string line = text + "\n";
    SplitNumbers(line.c_str(), got, 1);
    double expected = std::strtod(text.c_str(), nullptr);
    bool same = std::memcmp(&got[0], &expected, sizeof expected) == 0;
    if (!same && ++failures <= 10) {
      ADD_FAILURE() << text << ": strtod gives " << expected << ", ours " << got[0];
    }
  }
  EXPECT_EQ(failures, 0) << "of " << texts.size() << " texts";
}

// Where the number of a token stops before its end, or the token holds none: a decimal
// number is read up to the first character that does not fit, signs as strtod reads
// them, and only decimal forms count.
TEST(CoordNumbers, ATokenGivesTheDecimalNumberItBeginsWith) {
  struct Row {
    const char* token;
    double expected;
  };
  const Row rows[] = {
      {"1e5x", 1e5},
      {"1.5e+3cm", 1500},
      {"-2.5E-2.5", -0.025},
      {"12345678901234567890e-10", 1234567890.123456789},
      {"0.000000000000000000012345678901234567890", 1.234567890123456789e-20},
      {"+1e2", 100},
      {"+.5e1", 5},
      {"-.5e1", -5},
      {"+-1e2", 0},
      {"-+1e2", 0},
      {"++1", 0},
      {".e5", 0},
      {"-.e5", 0},
      {"+", 0},
      {"-", 0},
      {"inf", 0},
      {"-inf", 0},
      {"+nan", 0},
      {"infinity", 0},
      {"0x1p3", 0},
      {"1e", 1},
      {"1e+", 1},
      {"1E-x", 1},
      {"1.2.3e4", 1.2},
      {"00000000000000000001.5e0", 1.5},
      {"1e400", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
      {"-1e-400", -0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    double got[2];
    std::string line = row.token;
    line.append(" 7\n");
    SplitNumbers(line.c_str(), got, 2);
    EXPECT_EQ(std::memcmp(&got[0], &row.expected, sizeof got[0]), 0)
        << "got " << got[0] << ", expected " << row.expected;
    EXPECT_EQ(got[1], 7);
  }
}

}  // namespace
