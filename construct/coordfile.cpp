// Coordinate files: asking for and opening them, their lines, comment lines and numbers.
#include "construct/coordfile.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "construct/decimal.h"
#include "odlib/odlib.h"
#include "odlib/pool.h"

LineBuffer::~LineBuffer() {
  std::free(text_);
}

namespace {

// Why the last read of the coordinate file failed; 0 while it has only met its end.
int readErrno = 0;
// The lines read from the coordinate file since it was opened.
long linesRead = 0;
// The magnitudes from which the scene file's renderer reads no number, set on opening.
double tooLargeFrom = HUGE_VAL;
long double tooLargeFromLong = HUGE_VALL;
// The extrusion's offset from a 3D node's z to its bottom, while the bottoms are checked.
bool bottomsChecked = false;
double bottomOffset = 0;
// ReadablePlainLength, worked out when the bound or the bottoms change.
size_t plainReadable = 308;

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
using decimal_detail::IsDigit;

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

// The check of the `count` numbers converted from `line`, and of a 3D node's bottom where the
// bottoms are checked: false, with `bad` filled but for its line, for one the renderer cannot
// read.
template <typename T>
bool NumbersReadable(const char* line, const T* numbers, int count, CoordNumberNotFinite* bad) {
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

template <typename T>
void ReadChecked(const LineBuffer& line, T* into, int count) {
  SplitNumbers(line.Text(), into, count);
  CoordNumberNotFinite bad{};
  if (!NumbersReadable(line.Text(), into, count, &bad)) {
    bad.line = linesRead;
    throw bad;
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
  std::string line = "\nError: Coordinate File line " + std::to_string(bad.line) + ": ";
  switch (bad.why) {
    case CoordNumberNotFinite::Why::NotFinite:
      Print(line + "\"" + bad.text + "\" is not a finite number\n\n");
      Print("Press Enter to Return");
      break;
    case CoordNumberNotFinite::Why::TooLarge:
      Print(line + "\"" + bad.text + "\" is too large for the renderer to read\n\n");
      Print("Press Enter to Return ");
      break;
    case CoordNumberNotFinite::Why::Computed:
      Print(line + "a computed coordinate is too large for the renderer to read\n\n");
      Print("Press Enter to Return ");
      break;
  }
  GetKey();
}

void CheckComputed(long line, std::initializer_list<double> values) {
  for (double value : values) {
    if (!Readable(value)) {
      throw CoordNumberNotFinite{line, "", CoordNumberNotFinite::Why::Computed};
    }
  }
}

namespace {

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

}  // namespace

void CheckBottoms(double offset) {
  bottomsChecked = true;
  bottomOffset = offset;
  WorkOutPlainLength();
}

size_t ReadablePlainLength() {
  return plainReadable;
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

// Opens the file to be read. A pipe is opened without waiting for its writer, which is then
// waited for where Escape, Ctrl-G and the signals reach the wait; the file is then read as
// one that was opened waiting.
std::FILE* OpenForReading(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
    try {
      if (con != nullptr) con->WaitForFile(fd);
    } catch (...) {
      close(fd);
      throw;
    }
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "r");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

bool OpenCoordFile() {
  readErrno = 0;
  linesRead = 0;
  tooLargeFrom = TooLargeFrom(SceneLang());
  tooLargeFromLong = TooLargeFromLong(SceneLang());
  bottomsChecked = false;
  WorkOutPlainLength();
  pf->in.reset(OpenForReading(pf->FileIn));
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

bool RewindCoordFile() {
  if (readErrno != 0) return false;
  if (std::fseek(pf->in.get(), 0, SEEK_SET) == 0) {
    linesRead = 0;  // a later reading names lines from the file's start again
    return true;
  }
  readErrno = errno != 0 ? errno : EIO;
  return false;
}

bool CoordFileIsRegular() {
  struct stat info {};
  return pf->in && fstat(fileno(pf->in.get()), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// An unnamed file in $TMPDIR (else /tmp), gone with the run; null, errno set, when none
// can be made.
std::FILE* TemporaryFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/ondrel-XXXXXX";
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  unlink(path.c_str());
  std::FILE* file = fdopen(fd, "w+");
  if (file == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

// Copies `in` to its end into `spool`; false, the error kept, when a read or write fails.
// The file is read without waiting, so that while a pipe's writer is slow (or endless) the
// keys and signals that stop a form are still seen.
bool CopyToEnd(std::FILE* in, std::FILE* spool) {
  int fd = fileno(in);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<char> buf(1 << 20);
  for (;;) {
    CheckCancelled();
    errno = 0;
    size_t n = std::fread(buf.data(), 1, buf.size(), in);
    int error = errno;
    if (n > 0 && std::fwrite(buf.data(), 1, n, spool) != n) {
      KeepReadError(errno != 0 ? errno : EIO);
      return false;
    }
    if (n == buf.size()) continue;
    if (std::feof(in)) return true;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
      std::clearerr(in);
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, 100);  // woken by a signal too; the keys are looked at again meanwhile
      continue;
    }
    KeepReadError(error != 0 ? error : EIO);
    return false;
  }
}

}  // namespace

bool SpoolCoordFile() {
  std::FILE* in = pf->in.get();
  if (in == nullptr || CoordFileIsRegular()) return true;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> spool(TemporaryFile(), std::fclose);
  if (!spool) {
    KeepReadError(errno != 0 ? errno : EIO);
    return false;
  }
  if (!CopyToEnd(in, spool.get())) return false;
  if (std::fflush(spool.get()) != 0 || std::fseek(spool.get(), 0, SEEK_SET) != 0) {
    KeepReadError(errno != 0 ? errno : EIO);
    return false;
  }
  pf->in.reset(spool.release());
  __fsetlocking(pf->in.get(), FSETLOCKING_BYCALLER);
  return true;
}

namespace {

// A comment line that is one whole comment: its one "/*" closed by the one "*/" at its end
// (POV-Ray's comments nest, so a second "/*" would leave one open).
bool ClosesItself(std::string_view line) {
  size_t end = line.find_last_not_of(" \t\r\n");
  return end != std::string_view::npos && end >= 3 && line.substr(end - 1, 2) == "*/" &&
         line.find("/*", 1) == std::string_view::npos && line.find("*/") == end - 1;
}

}  // namespace

void CopyComment(std::string_view line, Comments comments) {
  if (comments == Comments::Copy || ClosesItself(line)) {
    pf->out.Put(line);
    return;
  }
  // The text behind the marker as a line comment, which ends with its line.
  pf->out.Put("//");
  pf->out.Put(line.substr(2));
  if (line.empty() || line.back() != '\n') pf->out.Put("\n");
}

bool NextDataLine(LineBuffer& line, Comments comments) {
  while (line.Read()) {
    CheckInterrupt();
    if (!IsCommentLine(line.Line())) return true;
    if (comments != Comments::Skip) CopyComment(line.Line(), comments);
  }
  return false;
}

namespace {

// The lines one thread works through at a time: they bound the memory of what it finds.
constexpr unsigned long long kLinesAtOnce = 8192;

// What a run of whole lines of a block holds: the numbers of its data lines in order, its
// comment lines and where they stand among the nodes, and the number that is not finite
// that ended it, if one did.
struct Stretch {
  char* begin = nullptr;
  char* end = nullptr;      // where its lines end
  char* stopped = nullptr;  // where the work on it stopped: `end`, or sooner
  unsigned long long lines = 0;
  std::vector<double> numbers;  // `width` of them a data line
  struct Comment {
    size_t nodesBefore;
    const char* text;
    size_t length;
  };
  std::vector<Comment> comments;
  bool bad = false;
  CoordNumberNotFinite badNumber;
};

// Works through the lines of `s` from `s.begin`, at most kLinesAtOnce of them, up to the end
// of the stretch or a number that is not finite. The line end of a data line is made its end
// as a C string; a comment line is left as it is.
void WorkStretch(Stretch& s, int width) {
  s.numbers.clear();
  s.comments.clear();
  s.lines = 0;
  s.bad = false;
  char* at = s.begin;
  while (at < s.end && s.lines < kLinesAtOnce) {
    char* newline = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(s.end - at)));
    char* lineEnd = newline != nullptr ? newline + 1 : s.end;
    size_t length = static_cast<size_t>(lineEnd - at);
    ++s.lines;
    if (IsCommentLine({at, length})) {
      s.comments.push_back({s.numbers.size() / static_cast<size_t>(width), at, length});
    } else {
      if (newline != nullptr) *newline = '\0';
      double node[3];
      SplitNumbers(at, node, width);
      if (!NumbersReadable(at, node, width, &s.badNumber)) {
        s.bad = true;
        s.stopped = lineEnd;
        return;
      }
      s.numbers.insert(s.numbers.end(), node, node + width);
    }
    at = lineEnd;
  }
  s.stopped = at;
}

// Hands the nodes of `s` to `take` in their order, copies its comment lines where they stand
// and throws for its number that is not finite; `lines` counts the lines before it and then
// its own.
void TakeStretch(const Stretch& s, int width, Comments comments, const NodeRuns& take,
                 unsigned long long& lines) {
  CheckInterrupt(s.lines);
  const size_t w = static_cast<size_t>(width);
  size_t next = 0;  // the first node not yet handed on
  auto takeUpTo = [&](size_t upTo) {
    if (upTo > next) take(s.numbers.data() + next * w, upTo - next);
    next = upTo;
  };
  for (const Stretch::Comment& c : s.comments) {
    takeUpTo(c.nodesBefore);
    if (comments != Comments::Skip) CopyComment({c.text, c.length}, comments);
  }
  takeUpTo(s.numbers.size() / w);
  lines += s.lines;
  if (s.bad) {
    linesRead = static_cast<long>(lines);
    CoordNumberNotFinite bad = s.badNumber;
    bad.line = linesRead;
    throw bad;
  }
}

// Bytes that are not cleared when they are made: the pages of a block stay untouched until
// a read fills them, so a small file pays only for the bytes it has.
class Bytes {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  char& operator[](size_t i) { return bytes_[i]; }
  // Keeps what it holds.
  void resize(size_t size) {
    std::unique_ptr<char[]> bigger(new char[size]);
    if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), std::min(size, size_));
    bytes_ = std::move(bigger);
    size_ = size;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
};

// A block of the file: the start of a line the block before did not end, then what was read
// behind it, and what its whole lines hold once they are worked through.
struct Block {
  Bytes buf;        // one byte more than it takes, for the end of a last line
  size_t held = 0;  // the bytes that came from the block before
  size_t filled = 0;
  size_t whole = 0;  // the bytes of its whole lines
  std::vector<Stretch> stretches;
  // The runs' parts: their slots from `firstSlot` on, and whether the threads made them.
  size_t firstSlot = 0;
  bool parted = false;
};

// Reads behind what `b` holds until it holds a whole line or the file ends; true at the end
// (or a read error, whose reason is kept), where the last line needs no line end.
bool Fill(Block& b, std::FILE* in) {
  for (;;) {
    if (b.held + 1 >= b.buf.size()) b.buf.resize(2 * b.buf.size());  // a line beyond a block
    size_t want = b.buf.size() - 1 - b.held;
    errno = 0;
    size_t got = std::fread(b.buf.data() + b.held, 1, want, in);
    b.filled = b.held + got;
    if (got < want) {
      if (std::ferror(in)) readErrno = errno != 0 ? errno : EIO;
      b.whole = b.filled;
      b.buf[b.filled] = '\0';
      return true;
    }
    const char* last = static_cast<const char*>(memrchr(b.buf.data(), '\n', b.filled));
    if (last != nullptr) {
      b.whole = static_cast<size_t>(last - b.buf.data()) + 1;
      return false;
    }
    b.held = b.filled;
  }
}

// Cuts the whole lines of `b` into `shares` stretches of about the same size.
void CutBlock(Block& b, size_t shares) {
  b.stretches.resize(shares);
  char* at = b.buf.data();
  char* stop = b.buf.data() + b.whole;
  for (size_t i = 0; i < shares; ++i) {
    char* cut = stop;
    if (i + 1 < shares) {
      char* aim = std::max(at, b.buf.data() + b.whole * (i + 1) / shares);
      if (aim < stop) {
        char* newline = static_cast<char*>(std::memchr(aim, '\n', static_cast<size_t>(stop - aim)));
        cut = newline != nullptr ? newline + 1 : stop;
      }
    }
    b.stretches[i].begin = at;
    b.stretches[i].end = cut;
    at = cut;
  }
}

// The part of the nodes of `s` in `slot` joined, made here first unless `made`.
void JoinStretch(const Stretch& s, int width, NodeRunParts* parts, size_t slot, bool made) {
  if (parts == nullptr) return;
  if (!made) {
    parts->Part(slot, s.numbers.data(), s.numbers.size() / static_cast<size_t>(width), width);
  }
  parts->Join(slot);
}

// Takes what the stretches of `b` hold, in their order, working here through what a stretch
// left for its length, and joins their parts.
void TakeBlock(Block& b, int width, Comments comments, const NodeRuns& take,
               unsigned long long& lines, NodeRunParts* parts) {
  for (size_t i = 0; i < b.stretches.size(); ++i) {
    Stretch& s = b.stretches[i];
    const size_t slot = b.firstSlot + i;
    JoinStretch(s, width, parts, slot, b.parted);
    TakeStretch(s, width, comments, take, lines);
    while (s.stopped != s.end) {
      s.begin = s.stopped;
      WorkStretch(s, width);
      JoinStretch(s, width, parts, slot, false);
      TakeStretch(s, width, comments, take, lines);
    }
  }
}

// The line that `from` did not end, at the front of `to`.
void Carry(const Block& from, Block& to) {
  to.held = from.filled - from.whole;
  if (to.buf.size() < from.buf.size()) to.buf.resize(from.buf.size());
  if (to.held != 0) std::memcpy(to.buf.data(), from.buf.data() + from.whole, to.held);
}

}  // namespace

// While the threads work through the lines of one block, this thread hands on the nodes of
// the block before it and reads the block after it.
void ReadNodes(bool is3D, Comments comments, const NodeRuns& take, size_t block,
               NodeRunParts* parts) {
  const int width = is3D ? 3 : 2;
  std::FILE* in = pf->in.get();
  unsigned long long lines = static_cast<unsigned long long>(linesRead);
  Block blocks[2];
  blocks[0].buf.resize(std::max<size_t>(block, 2) + 1);
  bool atEnd = Fill(blocks[0], in);
  // The pool's workers convert the blocks; a file of one block is read here alone.
  std::unique_ptr<WorkerShares> crew;
  if (!atEnd) crew = std::make_unique<WorkerShares>(static_cast<int>(WorkerPool::Workers()));
  size_t shares = crew ? static_cast<size_t>(crew->Shares()) : 1;
  if (parts != nullptr) parts->Begin(2 * shares);
  blocks[1].firstSlot = shares;
  int current = 0;
  bool before = false;  // the other block holds lines worked through, not yet taken
  for (;;) {
    Block& b = blocks[current];
    Block& other = blocks[1 - current];
    CutBlock(b, shares);
    // The threads are idle: whether they are to make the parts is settled for the block.
    b.parted = parts != nullptr && parts->Ready();
    std::function<void(int)> work = [&b, width, parts](int share) {
      Stretch& s = b.stretches[static_cast<size_t>(share)];
      WorkStretch(s, width);
      if (b.parted) {
        parts->Part(b.firstSlot + static_cast<size_t>(share), s.numbers.data(),
                    s.numbers.size() / static_cast<size_t>(width), width);
      }
    };
    if (crew) {
      crew->Start(work);
    } else {
      work(0);
    }
    bool last = atEnd;
    try {
      if (before) TakeBlock(other, width, comments, take, lines, parts);
      if (!last) {
        Carry(b, other);
        atEnd = Fill(other, in);
      }
    } catch (...) {
      if (crew) crew->Wait();
      throw;
    }
    if (crew) crew->Wait();
    if (last) {
      TakeBlock(b, width, comments, take, lines, parts);
      break;
    }
    before = true;
    current = 1 - current;
  }
  linesRead = static_cast<long>(lines);
}

NodeSums SumNodes(bool is3D, Comments comments, size_t block) {
  NodeSums sums;
  auto add = [&sums, is3D](const double* nodes, size_t count) {
    if (is3D) {
      for (const double* end = nodes + 3 * count; nodes < end; nodes += 3) {
        sums.x += nodes[0];
        sums.y += nodes[1];
        sums.z += nodes[2];
      }
    } else {
      for (const double* end = nodes + 2 * count; nodes < end; nodes += 2) {
        sums.x += nodes[0];
        sums.y += nodes[1];
      }
    }
    sums.count += static_cast<long long>(count);
  };
  ReadNodes(is3D, comments, add, block);
  sums.lastLine = linesRead;
  return sums;
}

void TooFewNodes() {
  if (!CloseCoordFile()) return;
  Print("\nError: Coordinate File holds too few nodes\n\n");
  Print("Press Enter to Return");
  GetKey();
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

void CheckNode(const LineBuffer& line, bool is3D) {
  CoordNumberNotFinite bad{};
  if (!NodeTextFinite(line.Text(), is3D ? 3 : 2, &bad)) {
    bad.line = linesRead;
    throw bad;
  }
}

void KeepReadError(int error) {
  if (readErrno == 0) readErrno = error;
}

long LinesRead() {
  return linesRead;
}
