// Coordinate files: asking for and opening them, reading them a line at a time, and the
// stream reading of their nodes in blocks.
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
#include "construct/line_blocks.h"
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

namespace {

template <typename T>
void ReadChecked(const LineBuffer& line, T* into, int count) {
  SplitNumbers(line.Text(), into, count);
  CoordNumberNotFinite bad{};
  if (!NumbersReadable(line.Text(), into, count, &bad)) ThrowAtLine(bad, linesRead);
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
  CheckNumbersForScene();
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

void CopyComments(std::string_view text, Comments comments) {
  while (!text.empty()) {
    size_t newline = text.find('\n');
    size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    CopyComment(text.substr(0, length), comments);
    text.remove_prefix(length);
  }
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
constexpr uint64_t kLinesAtOnce = 8192;

// What a run of whole lines of a block holds: the numbers of its data lines in order, its
// comment lines and where they stand among the nodes, and the number that is not finite
// that ended it, if one did.
struct Stretch {
  char* begin = nullptr;
  char* end = nullptr;          // where its lines end
  LineTally tally;              // of the lines worked through last
  std::vector<double> numbers;  // `width` of them a data line
  struct Comment {
    uint64_t nodesBefore;
    const char* text;
    size_t length;
  };
  std::vector<Comment> comments;
};

// Works through the lines of `s` from `s.begin`, at most kLinesAtOnce of them, up to the end
// of the stretch or a number that is not finite.
void WorkStretch(Stretch& s, int width) {
  s.numbers.clear();
  s.comments.clear();
  s.tally = TallyLines(
      s.begin, s.end, width, width,
      [&s](const char* begin, const char* end, uint64_t nodesBefore) {
        s.comments.push_back({nodesBefore, begin, static_cast<size_t>(end - begin)});
      },
      [&s, width](const double* node) { s.numbers.insert(s.numbers.end(), node, node + width); },
      kLinesAtOnce);
}

// Hands the nodes of `s` to `take` in their order, copies its comment lines where they stand
// and throws for its number that is not finite; `lines` counts the lines before it and then
// its own.
void TakeStretch(const Stretch& s, int width, Comments comments, const NodeRuns& take,
                 uint64_t& lines) {
  CheckInterrupt(s.tally.lines);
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
  lines += s.tally.lines;
  if (s.tally.bad) {
    linesRead = static_cast<long>(lines);
    ThrowAtLine(s.tally.badNumber, linesRead);
  }
}

// A block of the file, and what its whole lines hold once they are worked through.
struct Block {
  StreamBlock bytes;
  std::vector<Stretch> stretches;
  // The runs' parts: their slots from `firstSlot` on, and whether the threads made them.
  size_t firstSlot = 0;
  bool parted = false;
};

// Cuts the whole lines of `b` into `shares` stretches of about the same size.
void CutBlock(Block& b, size_t shares) {
  std::vector<char*> ends = b.bytes.Cut(shares);
  b.stretches.resize(shares);
  char* at = b.bytes.buf.data();
  for (size_t i = 0; i < shares; ++i) {
    b.stretches[i].begin = at;
    b.stretches[i].end = ends[i];
    at = ends[i];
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
void TakeBlock(Block& b, int width, Comments comments, const NodeRuns& take, uint64_t& lines,
               NodeRunParts* parts) {
  for (size_t i = 0; i < b.stretches.size(); ++i) {
    Stretch& s = b.stretches[i];
    const size_t slot = b.firstSlot + i;
    JoinStretch(s, width, parts, slot, b.parted);
    TakeStretch(s, width, comments, take, lines);
    while (s.tally.stopped != s.end) {
      s.begin = s.tally.stopped;
      WorkStretch(s, width);
      JoinStretch(s, width, parts, slot, false);
      TakeStretch(s, width, comments, take, lines);
    }
  }
}

// The two blocks of a ReadNodes reading and the pool's workers that convert them: a file of
// one block is read by the calling thread alone.
class StreamReading {
 public:
  StreamReading(bool is3D, Comments comments, const NodeRuns& take, size_t block,
                NodeRunParts* parts)
      : width_(is3D ? 3 : 2), comments_(comments), take_(take), parts_(parts) {
    blocks_[0].bytes.buf.resize(std::max<size_t>(block, 2) + 1);
    atEnd_ = blocks_[0].bytes.Fill(in_, &readErrno);
    if (!atEnd_) crew_ = std::make_unique<WorkerShares>(static_cast<int>(WorkerPool::Workers()));
    shares_ = crew_ ? static_cast<size_t>(crew_->Shares()) : 1;
    if (parts_ != nullptr) parts_->Begin(2 * shares_);
    blocks_[1].firstSlot = shares_;
  }

  // While the workers work through the lines of one block, this thread hands on the nodes of
  // the block before it and reads the block after it.
  void Run() {
    for (int current = 0;; current = 1 - current) {
      Block& b = blocks_[current];
      Block& other = blocks_[1 - current];
      StartBlock(b);
      const bool last = atEnd_;
      try {
        if (before_) TakeBlock(other, width_, comments_, take_, lines_, parts_);
        if (!last) {
          other.bytes.Carry(b.bytes);
          atEnd_ = other.bytes.Fill(in_, &readErrno);
        }
      } catch (...) {
        if (crew_) crew_->Wait();
        throw;
      }
      if (crew_) crew_->Wait();
      if (last) {
        TakeBlock(b, width_, comments_, take_, lines_, parts_);
        break;
      }
      before_ = true;
    }
    linesRead = static_cast<long>(lines_);
  }

 private:
  // The workers set to the lines of `b`; when there are none, they are worked through here.
  void StartBlock(Block& b) {
    CutBlock(b, shares_);
    // The threads are idle: whether they are to make the parts is settled for the block.
    b.parted = parts_ != nullptr && parts_->Ready();
    work_ = [&b, width = width_, parts = parts_](int share) {
      Stretch& s = b.stretches[static_cast<size_t>(share)];
      WorkStretch(s, width);
      if (b.parted) {
        parts->Part(b.firstSlot + static_cast<size_t>(share), s.numbers.data(),
                    s.numbers.size() / static_cast<size_t>(width), width);
      }
    };
    if (crew_) {
      crew_->Start(work_);
    } else {
      work_(0);
    }
  }

  const int width_;
  const Comments comments_;
  const NodeRuns& take_;
  NodeRunParts* const parts_;
  std::FILE* in_ = pf->in.get();
  uint64_t lines_ = static_cast<uint64_t>(linesRead);
  Block blocks_[2];
  bool atEnd_ = false;
  bool before_ = false;  // the other block holds lines worked through, not yet taken
  std::unique_ptr<WorkerShares> crew_;
  size_t shares_ = 1;
  std::function<void(int)> work_;
};

}  // namespace

void ReadNodes(bool is3D, Comments comments, const NodeRuns& take, size_t block,
               NodeRunParts* parts) {
  StreamReading reading(is3D, comments, take, block, parts);
  reading.Run();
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

void CheckNode(const LineBuffer& line, bool is3D) {
  CoordNumberNotFinite bad{};
  if (!NodeTextFinite(line.Text(), is3D ? 3 : 2, &bad)) ThrowAtLine(bad, linesRead);
}

void KeepReadError(int error) {
  if (readErrno == 0) readErrno = error;
}

long LinesRead() {
  return linesRead;
}
