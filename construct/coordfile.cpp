// Coordinate files: asking for and opening them, their lines, comment lines and numbers.
#include "construct/coordfile.h"

#include <stdio_ext.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "odlib/odlib.h"

LineBuffer::~LineBuffer() {
  std::free(text_);
}

namespace {

// Why the last read of the coordinate file failed; 0 while it has only met its end.
int readErrno = 0;
// The lines read from the coordinate file since it was opened.
long linesRead = 0;

}  // namespace

bool LineBuffer::Read() {
  errno = 0;
  ssize_t n = getline(&text_, &capacity_, pf->in.get());
  if (n < 0) {
    if (std::ferror(pf->in.get())) readErrno = errno != 0 ? errno : EIO;
    length_ = 0;
    return false;
  }
  length_ = static_cast<size_t>(n);
  ++linesRead;
  return true;
}

bool IsCommentLine(std::string_view line) {
  return line.size() >= 2 && line[0] == '/' && line[1] == '*';
}

namespace {

// Blank, comma, tab and line feed, tested directly: this runs for every character of a
// coordinate file.
bool IsDelimiter(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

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

double ConvertPrefix(const char* text, char** end, double*) {
  return std::strtod(text, end);
}
long double ConvertPrefix(const char* text, char** end, long double*) {
  return std::strtold(text, end);
}

// The decimal form of `length` characters at `text` as a double, rounded as strtod rounds
// (to nearest, ties to even) but several times faster; false where from_chars gives no
// value (overflow, underflow) or reads the form differently, and strtod decides.
// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal without exponent whose digits make an integer below 2^53 and that has at most
// 22 digits behind the point, the usual coordinate, read in one pass: integer and power of
// ten are exact doubles, so their one correctly rounded quotient is the correctly rounded
// value. False for anything else (an exponent, more digits, no digits at all).
bool QuickDecimal(const char* text, double* value, const char** end) {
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
bool QuickDecimal(const char*, long double*, const char**) {
  return false;
}

bool FastDecimal(const char* text, size_t length, double* value) {
  const char* begin = *text == '+' ? text + 1 : text;
  std::from_chars_result result = std::from_chars(begin, text + length, *value);
  return result.ec == std::errc() && result.ptr == text + length;
}
bool FastDecimal(const char*, size_t, long double*) {
  return false;
}

// The token that starts at `token` as a number. White space inside the token (a carriage
// return, a form feed) is skipped first, but never past the token's end, so a token made
// only of it gives 0 instead of the next token's number. `numberEnd` is moved to where
// the number ended when that is known, and left where it was otherwise.
template <typename T>
T ConvertToken(const char* token, const char** numberEnd) {
  bool numberStart = IsDigit(*token) || *token == '-' || *token == '+' || *token == '.';
  while (!numberStart && *token != '\0' && !IsDelimiter(*token) &&
         std::isspace(static_cast<unsigned char>(*token)))
    ++token;
  T value = 0;
  if (QuickDecimal(token, &value, numberEnd)) return value;
  size_t length = DecimalLength(token);
  if (length == 0) return 0;
  if (FastDecimal(token, length, &value)) return value;
  char* end = nullptr;
  value = ConvertPrefix(token, &end, static_cast<T*>(nullptr));
  if (end == token + length) return value;
  // The library took more than the decimal form ("0x..."): convert that form alone.
  std::string decimal(token, length);
  return ConvertPrefix(decimal.c_str(), &end, static_cast<T*>(nullptr));
}

template <typename T>
void SplitInto(const char* line, T* into, int count) {
  const char* at = line;
  for (int i = 0; i < count; ++i) {
    while (IsDelimiter(*at)) ++at;
    // The token's end is looked for from where its number ended, when that is known.
    into[i] = (*at == '\0') ? 0 : ConvertToken<T>(at, &at);
    while (*at != '\0' && !IsDelimiter(*at)) ++at;
  }
}

}  // namespace

void SplitNumbers(const char* line, double* into, int count) {
  SplitInto(line, into, count);
}
void SplitNumbers(const char* line, long double* into, int count) {
  SplitInto(line, into, count);
}

namespace {

// The token `index` (from 0) of a data line, without the white space behind it.
std::string TokenAt(const char* line, int index) {
  const char* at = line;
  for (int i = 0;; ++i) {
    while (IsDelimiter(*at)) ++at;
    const char* end = at;
    while (*end != '\0' && !IsDelimiter(*end)) ++end;
    if (i == index) {
      while (end > at && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
      return std::string(at, end);
    }
    at = end;
  }
}

template <typename T>
void ReadChecked(const LineBuffer& line, T* into, int count) {
  SplitNumbers(line.Text(), into, count);
  for (int i = 0; i < count; ++i) {
    if (!IsFiniteNumber(into[i])) throw CoordNumberNotFinite{linesRead, TokenAt(line.Text(), i)};
  }
}

}  // namespace

void ReadNumbers(const LineBuffer& line, double* into, int count) {
  ReadChecked(line, into, count);
}
void ReadNumbers(const LineBuffer& line, long double* into, int count) {
  ReadChecked(line, into, count);
}

void ReportNotFinite(const CoordNumberNotFinite& bad) {
  pf->in.reset();
  pf->out.Flush();
  Print("\nError: Coordinate File line " + std::to_string(bad.line) + ": \"" + bad.text +
        "\" is not a finite number\n\n");
  Print("Press Enter to Return");
  GetKey();
}

void ReadNode(const LineBuffer& line, bool is3D, double* x, double* y, double* z) {
  double node[3];
  ReadNumbers(line, node, is3D ? 3 : 2);
  *x = node[0];
  *y = node[1];
  if (is3D) *z = node[2];
}

void AskCoordFileName() {
  pf->FileIn = AskWord("\nEnter Coordinate File Name ");
}

namespace {

// A folder opens for reading but yields no line: it is a name that cannot be read.
bool IsFolder(std::FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

// The open scene file read as coordinates would grow while it is read: each of its lines
// read gives more lines written, and the construction would never reach its end.
bool IsSceneFile(std::FILE* file) {
  return pf->out.IsSameFile(fileno(file));
}

}  // namespace

bool OpenCoordFile() {
  readErrno = 0;
  linesRead = 0;
  pf->in.reset(std::fopen(pf->FileIn.c_str(), "r"));
  if (pf->in && !IsFolder(pf->in.get()) && !IsSceneFile(pf->in.get())) {
    // One thread reads it: no lock taken and released around every line.
    __fsetlocking(pf->in.get(), FSETLOCKING_BYCALLER);
    return true;
  }
  pf->in.reset();
  Print("\nError Opening " + pf->FileIn + " \n\n");
  Print("Press Enter to Return");
  GetKey();
  return false;
}

bool CloseCoordFile() {
  pf->in.reset();
  // What the construction wrote goes to the file before it says it is done, so that a
  // write that fails is shown instead.
  pf->out.Flush();
  if (readErrno == 0) return true;
  Print("\nError: Coordinate File could not be read: " + std::string(std::strerror(readErrno)) +
        "\n\n");
  Print("Press Enter to Return");
  GetKey();
  return false;
}

bool NextDataLine(LineBuffer& line, Comments comments) {
  while (line.Read()) {
    CheckInterrupt();
    if (!IsCommentLine(line.Line())) return true;
    if (comments == Comments::Copy) pf->out.Put(line.Line());
  }
  return false;
}

void TooFewNodes() {
  if (!CloseCoordFile()) return;
  Print("\nError: Coordinate File holds too few nodes\n\n");
  Print("Press Enter to Return");
  GetKey();
}
