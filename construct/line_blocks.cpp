// The lines of a coordinate file in blocks of its bytes, from a stream or from a regular file.
#include "construct/line_blocks.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>

#include "console/console.h"
#include "odlib/odlib.h"

void ThrowAtLine(CoordNumberNotFinite bad, long line) {
  bad.line = line;
  throw bad;
}

namespace {

// The magnitudes from which the scene file's renderer reads no number.
double tooLargeFrom = HUGE_VAL;
long double tooLargeFromLong = HUGE_VALL;
// The extrusion's offset from a 3D node's z to its bottom, while the bottoms are checked.
bool bottomsChecked = false;
double bottomOffset = 0;
// ReadablePlainLength, worked out when the bound or the bottoms change.
size_t plainReadable = 308;
// A plain decimal has at most this many digits before its point.
constexpr size_t kPlainWholeDigits = 9;

// A number of fewer digits than the bound's is below a tenth of the bound; its bottom is
// readable when the offset is below half of it, and otherwise every line is converted.
void WorkOutPlainLength() {
  constexpr size_t kDoubleDigits = 308;  // no decimal of fewer digits is beyond a double
  if (bottomsChecked && !(std::fabs(bottomOffset) < tooLargeFrom / 2)) {
    plainReadable = 0;
  } else if (!std::isfinite(tooLargeFrom)) {
    plainReadable = kDoubleDigits;
  } else {
    plainReadable =
        std::min(kDoubleDigits, static_cast<size_t>(std::floor(std::log10(tooLargeFrom))));
  }
}

// Blank, comma, tab and line feed, tested directly: this runs for every character of a
// coordinate file.
bool IsDelimiter(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n';
}
using decimal_detail::IsDigit;

}  // namespace

void CheckNumbersForScene() {
  tooLargeFrom = TooLargeFrom(SceneLang());
  tooLargeFromLong = TooLargeFromLong(SceneLang());
  bottomsChecked = false;
  WorkOutPlainLength();
}

void CheckBottoms(double offset) {
  bottomsChecked = true;
  bottomOffset = offset;
  WorkOutPlainLength();
}

size_t ReadablePlainLength() {
  return plainReadable;
}

bool PlainNumbersReadable() {
  // Below a tenth of the bound, with an offset below half of it.
  return plainReadable > kPlainWholeDigits;
}

namespace {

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
  T value;
  ReadDecimal(token, &value, numberEnd);
  return value;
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

// One comparison a number: a nan is never below the bound. A long double beyond a double's
// range is not finite to the renderers, which read doubles.
bool Readable(double value) {
  return std::fabs(value) < tooLargeFrom;
}
bool Readable(long double value) {
  return std::fabs(value) < tooLargeFromLong;
}
CoordNumberNotFinite::Why WhyNot(double value) {
  return std::isfinite(value) ? CoordNumberNotFinite::Why::TooLarge
                              : CoordNumberNotFinite::Why::NotFinite;
}
CoordNumberNotFinite::Why WhyNot(long double value) {
  return IsFiniteNumber(value) ? CoordNumberNotFinite::Why::TooLarge
                               : CoordNumberNotFinite::Why::NotFinite;
}

template <typename T>
bool AllReadable(const char* line, const T* numbers, int count, CoordNumberNotFinite* bad) {
  for (int i = 0; i < count; ++i) {
    if (!Readable(numbers[i])) {
      bad->text = TokenAt(line, i);
      bad->why = WhyNot(numbers[i]);
      return false;
    }
  }
  if (bottomsChecked && count == 3 && !Readable(static_cast<double>(numbers[2]) + bottomOffset)) {
    bad->text.clear();
    bad->why = CoordNumberNotFinite::Why::Computed;
    return false;
  }
  return true;
}

}  // namespace

void CheckComputed(long line, std::initializer_list<double> values) {
  for (double value : values) {
    if (!Readable(value)) ThrowAtLine({0, "", CoordNumberNotFinite::Why::Computed}, line);
  }
}

void SplitNumbers(const char* line, double* into, int count) {
  SplitInto(line, into, count);
}
void SplitNumbers(const char* line, long double* into, int count) {
  SplitInto(line, into, count);
}

bool NumbersReadable(const char* line, const double* numbers, int count,
                     CoordNumberNotFinite* bad) {
  return AllReadable(line, numbers, count, bad);
}
bool NumbersReadable(const char* line, const long double* numbers, int count,
                     CoordNumberNotFinite* bad) {
  return AllReadable(line, numbers, count, bad);
}

bool NodeText(const char* text, int width, double* node, CoordNumberNotFinite* bad) {
  SplitNumbers(text, node, width);
  return NumbersReadable(text, node, width, bad);
}

bool NodeTextFinite(const char* text, int width, CoordNumberNotFinite* bad) {
  const size_t plain = ReadablePlainLength();
  for (size_t i = 0; i < plain; ++i) {
    char c = text[i];
    if (c == '\0') return true;
    if (!(IsDigit(c) || IsDelimiter(c) || c == '.' || c == '-' || c == '+' || c == '\r')) break;
  }
  double node[3];
  return NodeText(text, width, node, bad);
}

namespace {

// The bytes of data lines whose numbers can all be seen to be finite at a glance: digits,
// signs, points, blanks, commas, tabs and line ends.
bool IsPlainByte(unsigned char c) {
  return static_cast<unsigned char>(c - '0') < 10 || static_cast<unsigned char>(c - '+') < 4 ||
         c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Sixteen bytes at once, in the compiler's vector form, which the machine's vector registers
// hold where it has them. A comparison gives all ones in the bytes where it holds.
using ByteLanes = unsigned char __attribute__((vector_size(16)));

ByteLanes Lanes(const unsigned char* p) {
  ByteLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The sum of the lanes, each below 32.
uint32_t LaneSum(ByteLanes v) {
  uint64_t half[2];
  std::memcpy(half, &v, sizeof half);
  constexpr uint64_t kOnes = 0x0101010101010101;
  return static_cast<uint32_t>(((half[0] * kOnes) >> 56) + ((half[1] * kOnes) >> 56));
}

bool AnyLane(ByteLanes v) {
  uint64_t half[2];
  std::memcpy(half, &v, sizeof half);
  return (half[0] | half[1]) != 0;
}

constexpr size_t kLanes = sizeof(ByteLanes), kPlainBlock = 7 * kLanes;
static_assert(kLongestPlainLine == 2 * kPlainBlock - 1);

}  // namespace

uint32_t PlainDataLines(const char* begin, const char* end) {
  constexpr size_t kBlock = kPlainBlock;
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const size_t size = static_cast<size_t>(end - begin);
  uint32_t lineEnds = 0;
  size_t at = 0;
  for (; at + kBlock <= size; at += kBlock) {
    ByteLanes odd = {}, ends = {};
    for (size_t i = at; i < at + kBlock; i += kLanes) {
      const ByteLanes v = Lanes(p + i);
      const auto newline = static_cast<ByteLanes>(v == '\n');
      const auto plain = static_cast<ByteLanes>(
          static_cast<ByteLanes>(static_cast<ByteLanes>(v - '0') < 10) |
          static_cast<ByteLanes>(static_cast<ByteLanes>(v - '+') < 4) |
          static_cast<ByteLanes>(v == ' ') | static_cast<ByteLanes>(v == '\t') | newline |
          static_cast<ByteLanes>(v == '\r'));
      odd |= ~plain;
      ends -= newline;  // one more in each lane that holds a line end
    }
    const uint32_t blockEnds = LaneSum(ends);
    if (AnyLane(odd) || blockEnds == 0) return 0;
    lineEnds += blockEnds;
  }
  for (; at < size; ++at) {
    if (!IsPlainByte(p[at])) return 0;
    lineEnds += p[at] == '\n' ? 1 : 0;
  }
  return lineEnds + (end[-1] == '\n' ? 0 : 1);
}

void LineBytes::resize(size_t size) {
  std::unique_ptr<char[]> bigger(new char[size + kLineRoom]);
  if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), std::min(size, size_));
  // The room is read only behind a line's end, but never left unset.
  std::memset(bigger.get() + size, 0, kLineRoom);
  bytes_ = std::move(bigger);
  size_ = size;
}

bool StreamBlock::Fill(std::FILE* in, int* error) {
  for (;;) {
    if (held + 1 >= buf.size()) buf.resize(2 * buf.size());  // a line beyond a block
    size_t want = buf.size() - 1 - held;
    errno = 0;
    size_t got = std::fread(buf.data() + held, 1, want, in);
    filled = held + got;
    if (got < want) {
      if (std::ferror(in)) *error = errno != 0 ? errno : EIO;
      whole = filled;
      buf[filled] = '\0';
      return true;
    }
    const char* last = static_cast<const char*>(memrchr(buf.data(), '\n', filled));
    if (last != nullptr) {
      whole = static_cast<size_t>(last - buf.data()) + 1;
      return false;
    }
    held = filled;
  }
}

void StreamBlock::Carry(const StreamBlock& from) {
  held = from.filled - from.whole;
  if (buf.size() < from.buf.size()) buf.resize(from.buf.size());
  if (held != 0) std::memcpy(buf.data(), from.buf.data() + from.whole, held);
}

std::vector<char*> StreamBlock::Cut(size_t shares) {
  std::vector<char*> ends(shares);
  char* at = buf.data();
  char* stop = buf.data() + whole;
  for (size_t i = 0; i < shares; ++i) {
    char* cut = stop;
    if (i + 1 < shares) {
      char* aim = std::max(at, buf.data() + whole * (i + 1) / shares);
      if (aim < stop) {
        char* newline = static_cast<char*>(std::memchr(aim, '\n', static_cast<size_t>(stop - aim)));
        cut = newline != nullptr ? newline + 1 : stop;
      }
    }
    ends[i] = cut;
    at = cut;
  }
  return ends;
}

namespace {

// Up to `want` bytes at `offset` into `into`: how many were read, fewer only at the end of the
// file, or -1 with errno set.
ssize_t ReadAt(int fd, char* into, size_t want, off_t offset) {
  size_t got = 0;
  while (got < want) {
    ssize_t n = pread(fd, into + got, want - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// A line runs on past its chunk by a few bytes, as a rule: so much is read, then more.
constexpr size_t kRunOn = 4096;

// Reads on behind the `filled` bytes of `buf` (read from `from`) to the end of the line they
// end in; the bytes then filled, or -1 with errno set.
ssize_t ReadToLineEnd(int fd, off_t from, std::vector<char>& buf, size_t filled) {
  for (size_t more = kRunOn;; more *= 2) {
    if (buf.size() < filled + more + 1) buf.resize(filled + more + 1);
    ssize_t n = ReadAt(fd, buf.data() + filled, more, from + static_cast<off_t>(filled));
    if (n < 0) return -1;
    const char* newline =
        static_cast<const char*>(std::memchr(buf.data() + filled, '\n', static_cast<size_t>(n)));
    filled += static_cast<size_t>(n);
    if (newline != nullptr || static_cast<size_t>(n) < more) return static_cast<ssize_t>(filled);
  }
}

}  // namespace

ChunkLines ReadChunkLines(const ChunkPlace& c, std::vector<char>& buf) {
  const size_t lead = c.at > c.start ? 1 : 0;  // the byte before, to know if a line begins
  const size_t end = lead + c.length;          // where the chunk ends in `buf`
  const off_t from = c.at - static_cast<off_t>(lead);
  if (buf.size() < end + kRunOn + 1) buf.resize(end + kRunOn + 1);
  ssize_t n = ReadAt(c.fd, buf.data(), end, from);
  if (n < 0) return {nullptr, nullptr, errno};
  size_t filled = static_cast<size_t>(n);
  size_t first = 0;
  if (lead != 0) {
    const char* newline =
        static_cast<const char*>(std::memchr(buf.data(), '\n', std::min(filled, end)));
    if (newline == nullptr) return {};
    first = static_cast<size_t>(newline - buf.data()) + 1;
    if (first >= end) return {};
  }
  if (filled == end && buf[end - 1] != '\n') {
    n = ReadToLineEnd(c.fd, from, buf, filled);
    if (n < 0) return {nullptr, nullptr, errno};
    filled = static_cast<size_t>(n);
  }
  // kLineRoom bytes of room behind the text, so that a run of digits is looked at eight at once.
  if (buf.size() < filled + kLineRoom) buf.resize(filled + kLineRoom);
  buf[filled] = '\0';
  if (first >= filled) return {};
  // The last line that begins within the chunk ends at the first line end from its last byte.
  const size_t last = std::min(end, filled) - 1;
  const char* newline =
      static_cast<const char*>(std::memchr(buf.data() + last, '\n', filled - last));
  const size_t stop = newline != nullptr ? static_cast<size_t>(newline - buf.data()) + 1 : filled;
  return {buf.data() + first, buf.data() + stop, 0};
}
