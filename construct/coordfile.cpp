// Coordinate files: asking for and opening them, their lines, comment lines and numbers.
#include "construct/coordfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "odlib/odlib.h"

LineBuffer::~LineBuffer() { std::free(text_); }

bool LineBuffer::Read() {
  ssize_t n = getline(&text_, &capacity_, pf->in.get());
  if (n < 0) {
    length_ = 0;
    return false;
  }
  length_ = static_cast<size_t>(n);
  return true;
}

bool IsCommentLine(std::string_view line) { return line.substr(0, 2) == "/*"; }

namespace {

constexpr const char* kDelimiters = " ,\t\n";

double Convert(const char* token, double*) { return std::strtod(token, nullptr); }
long double Convert(const char* token, long double*) { return std::strtold(token, nullptr); }

// Converts each token where it stands: no delimiter can continue a number, so the
// conversion stops at the token's end without the token being cut out of the line.
template <typename T>
void SplitInto(const char* line, T* into, int count) {
  const char* at = line;
  for (int i = 0; i < count; ++i) {
    at += std::strspn(at, kDelimiters);
    if (*at == '\0') {
      into[i] = 0;
      continue;
    }
    into[i] = Convert(at, into);
    at += std::strcspn(at, kDelimiters);
  }
}

}  // namespace

void SplitNumbers(const char* line, double* into, int count) { SplitInto(line, into, count); }
void SplitNumbers(const char* line, long double* into, int count) { SplitInto(line, into, count); }

void AskCoordFileName() { pf->FileIn = AskWord("\nEnter Coordinate File Name "); }

bool OpenCoordFile() {
  pf->in.reset(std::fopen(pf->FileIn.c_str(), "r"));
  if (pf->in) return true;
  Print("\nError Opening " + pf->FileIn + " \n\n");
  Print("Press Enter to Return");
  GetKey();
  return false;
}

void CloseCoordFile() { pf->in.reset(); }

bool NextDataLine(LineBuffer& line, Comments comments) {
  while (line.Read()) {
    CheckInterrupt();
    if (!IsCommentLine(line.Line())) return true;
    if (comments == Comments::Copy) pf->out.Put(line.Line());
  }
  return false;
}

void TooFewNodes() {
  CloseCoordFile();
  Print("\nError: Coordinate File holds too few nodes\n\n");
  Print("Press Enter to Return");
  GetKey();
}
