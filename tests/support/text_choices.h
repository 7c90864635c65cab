// The choices behind a generated coordinate text: the same for a seed on every machine.
#pragma once

#include <string>

class TextChoices {
 public:
  explicit TextChoices(unsigned seed) : state_(seed) {}

  // The next choice, 0 to 65535.
  unsigned Next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) & 0xffff;
  }

  // Three numbers of very different sizes, so that sums added in another order differ: one
  // of either sign, one positive and one negative.
  void Numbers(double* abc) {
    static constexpr double kScales[] = {1e15, 1, 1e-3, 3e7, 0.1, 1e-12};
    for (int i = 0; i < 3; ++i) {
      const double n = static_cast<double>(Next());
      const double scale = kScales[Next() % 6];
      abc[i] = (i == 0 ? n - 32768 : i == 1 ? n : -n) * scale;
    }
  }

 private:
  unsigned state_;
};

// The number of lines `text` begins before its end.
inline long LinesOf(const std::string& text) {
  long lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}
