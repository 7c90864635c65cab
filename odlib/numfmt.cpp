// Number formatting of the scene file, byte for byte as printf's "%lf", "%Lg" and "%Lf".
#include "odlib/numfmt.h"

#include <cstdio>

namespace {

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

}  // namespace

void AppendFixed6(std::string& out, double value) {
  AppendPrintf(out, "%f", value);
}
void AppendGeneral(std::string& out, long double value) {
  AppendPrintf(out, "%Lg", value);
}
void AppendFixed6(std::string& out, long double value) {
  AppendPrintf(out, "%Lf", value);
}
