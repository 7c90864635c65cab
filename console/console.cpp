// The terminal layer: screen output, single keys and typed entries, on a terminal or a script.
#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "console/journal.h"

Console* con = nullptr;

namespace {

volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t continued = 0;  // set when the run goes on after a stop
int wakePipe[2] = {-1, -1};

void WakeReads() {
  int saved = errno;
  if (wakePipe[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  }
  errno = saved;
}

void NoteSignal(int sig) {
  if (pendingSignal == 0) pendingSignal = sig;
  WakeReads();
}

void NoteContinued(int) {
  continued = 1;
  WakeReads();
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool IsSpace(int c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR && pendingSignal == 0) continue;
    if (n <= 0) return;  // the screen is gone or stopped, and the run is ending
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  struct sigaction sa {};
  sa.sa_handler = NoteSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read must return
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = NoteContinued;
  sigaction(SIGCONT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() {
  return pendingSignal;
}

void CheckInterrupt() {
  if (pendingSignal != 0) throw InputEnded{pendingSignal};
}

Console::Console(int inFd, int outFd)
    : inFd_(inFd), outFd_(outFd), inTty_(isatty(inFd) == 1), outTty_(isatty(outFd) == 1) {
  if (inTty_ && tcgetattr(inFd_, &saved_) != 0) inTty_ = false;
}

Console::~Console() {
  Flush();
  LineMode();
}

void Console::Write(std::string_view text) {
  out_.append(text);
}

void Console::Flush() {
  WriteAll(outFd_, out_);
  out_.clear();
}

void Console::Clear() {
  Write(outTty_ ? "\x1b[H\x1b[2J" : "\f");
}

void Console::CheckInterrupt() const {
  ::CheckInterrupt();
}

// Non-canonical, no echo, one byte at a time; signals stay on so Ctrl-C still ends the run.
void Console::KeyMode() {
  if (!inTty_ || keyMode_) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inFd_, TCSANOW, &raw);
  keyMode_ = true;
}

// The terminal's own settings: canonical input with its echo.
void Console::LineMode() {
  if (!inTty_ || !keyMode_) return;
  tcsetattr(inFd_, TCSANOW, &saved_);
  keyMode_ = false;
}

// A shell takes the terminal back in its own mode when the program is stopped (Ctrl-Z);
// when the program goes on, the mode it was reading in is set again.
void Console::ResumeMode() {
  if (continued == 0) return;
  continued = 0;
  if (!inTty_) return;
  if (keyMode_) {
    keyMode_ = false;
    KeyMode();
  } else {
    tcsetattr(inFd_, TCSANOW, &saved_);
  }
}

// Blocks until input or a terminating signal arrives.
bool Console::WaitReadable() {
  for (;;) {
    CheckInterrupt();
    ResumeMode();
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int n = poll(fds, wakePipe[0] >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    CheckInterrupt();
    if (n > 0 && fds[0].revents == 0) {
      DrainWakePipe();  // only a signal's wake-up
      continue;
    }
    return n > 0;
  }
}

// Appends what one read delivers to the input buffer; false at end of input.
bool Console::FillBuffer() {
  if (inEnded_) return false;
  if (inPos_ > 0 && inPos_ == in_.size()) {
    in_.clear();
    inPos_ = 0;
  }
  if (inTty_ && !ahead_.empty()) {
    TakeAheadLine();
    return true;
  }
  if (idleHook_) idleHook_();
  Flush();
  char chunk[4096];
  for (;;) {
    if (!WaitReadable()) break;
    ssize_t n = read(inFd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    if (inTty_) {
      // Keys typed ahead while the terminal changed modes can arrive behind the line end;
      // they belong to later reads, not to this line.
      ahead_.append(chunk, static_cast<size_t>(n));
      TakeAheadLine();
    } else {
      in_.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }
  inEnded_ = true;
  return false;
}

void Console::TakeAheadLine() {
  size_t end = ahead_.find('\n');
  size_t count = end == std::string::npos ? ahead_.size() : end + 1;
  in_.append(ahead_, 0, count);
  ahead_.erase(0, count);
}

int Console::PeekByte() {
  if (inPos_ >= in_.size() && !FillBuffer()) return EOF;
  return static_cast<unsigned char>(in_[inPos_]);
}

int Console::NextByte() {
  int c = PeekByte();
  if (c != EOF) Take(1);
  return c;
}

void Console::Take(size_t count) {
  inPos_ += count;
  last_ = static_cast<unsigned char>(in_[inPos_ - 1]);
}

// After a read on a script, a rest of line that holds only blanks goes with it, so a
// session file may hold one key or entry per line.
void Console::SkipBlankRest() {
  if (inTty_) return;
  size_t pos = inPos_;
  for (;;) {
    if (pos >= in_.size()) {
      size_t ahead = pos - inPos_;
      if (!FillBuffer()) {
        if (ahead > 0) Take(ahead);
        return;
      }
      pos = inPos_ + ahead;  // the buffer may have been emptied before the read
      continue;
    }
    int c = static_cast<unsigned char>(in_[pos]);
    if (c == '\n') {
      Take(pos + 1 - inPos_);
      return;
    }
    if (!IsBlank(c)) return;
    ++pos;
  }
}

// A session file may hold comments: a line that begins with "#" is passed over whole by
// every read that starts at the beginning of a line.
void Console::SkipCommentLines() {
  if (inTty_) return;
  while (last_ == '\n' && PeekByte() == '#') {
    int c;
    while ((c = NextByte()) != EOF && c != '\n') {
    }
    if (c == EOF) return;
  }
}

int Console::TakeAheadKey() {
  int c = static_cast<unsigned char>(ahead_[0]);
  ahead_.erase(0, 1);
  return c;
}

int Console::ReadKeyByte() {
  unsigned char byte;
  for (;;) {
    if (!WaitReadable()) throw InputEnded{};
    ssize_t n = read(inFd_, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) throw InputEnded{};
    return byte;
  }
}

int Console::Key(bool echo) {
  int c;
  if (inTty_) {
    // A terminal's keys never come from the pending rest of a typed line.
    KeyMode();
    if (idleHook_) idleHook_();
    Flush();
    c = ahead_.empty() ? ReadKeyByte() : TakeAheadKey();
  } else {
    SkipCommentLines();
    c = NextByte();
    if (c == EOF) throw InputEnded{};
    if (c != '\n') SkipBlankRest();
  }
  if (echo && c >= 0x20 && c < 0x7f) Write(std::string(1, static_cast<char>(c)));
  return c;
}

std::string Console::Word() {
  LineMode();
  int c;
  do {
    SkipCommentLines();
    c = NextByte();
  } while (c != EOF && IsSpace(c));
  if (c == EOF) throw InputEnded{};
  std::string word(1, static_cast<char>(c));
  while ((c = PeekByte()) != EOF && !IsSpace(c)) {
    word.push_back(static_cast<char>(c));
    Take(1);
  }
  if (inTty_) {
    size_t pos = inPos_;
    while (pos < in_.size() && IsBlank(in_[pos])) ++pos;
    if (pos < in_.size() && in_[pos] == '\n') Take(pos + 1 - inPos_);
  } else {
    SkipBlankRest();
  }
  return word;
}

void Console::DropLine() {
  // Only the line that was being read: never wait for, or drop, a line not yet typed.
  while (last_ != '\n' && inPos_ < in_.size()) Take(1);
  if (!inTty_ && last_ != '\n') {
    int c;
    while ((c = NextByte()) != EOF && c != '\n') {
    }
  }
}

void clrscr() {
  con->Clear();
}
void Print(std::string_view text) {
  con->Write(text);
}
// The keys and entries the program takes are journalled here, where it takes them.
int GetKey() {
  if (journal) journal->Reading();
  int c = con->Key(false);
  if (journal) journal->Key(c);
  return c;
}

int GetChoice() {
  if (journal) journal->Reading();
  int c = con->Key(true);
  if (journal) journal->Key(c);
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

std::string AskWord(std::string_view prompt) {
  Print(prompt);
  if (journal) journal->Prompt(prompt);
  if (journal) journal->Reading();
  std::string word = con->Word();
  if (journal) journal->Entry(word);
  return word;
}

bool ParseDouble(const std::string& word, double* value) {
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size()) return false;
  *value = v;
  return true;
}

bool ParseLongDouble(const std::string& word, long double* value) {
  char* end = nullptr;
  long double v = std::strtold(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size()) return false;
  *value = v;
  return true;
}

bool ParseInt(const std::string& word, int* value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || end != word.c_str() + word.size()) return false;
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

namespace {

void RefuseWord(const std::string& word) {
  Print("\nError: \"" + word + "\" is not a number\n");
  con->DropLine();
}

// Reads `count` words into numbers through `parse`; nothing is stored until all are good.
template <typename T, typename Parse>
void AskNumbers(std::string_view prompt, std::initializer_list<T*> into, Parse parse) {
  for (;;) {
    Print(prompt);
    if (journal) journal->Prompt(prompt);
    std::vector<T> values;
    std::string bad;
    for (size_t i = 0; i < into.size(); ++i) {
      if (journal) journal->Reading();
      std::string word = con->Word();
      if (journal) journal->Entry(word);
      T v{};
      if (!parse(word, &v)) {
        bad = word;
        break;
      }
      values.push_back(v);
    }
    if (values.size() == into.size()) {
      size_t i = 0;
      for (T* field : into) *field = values[i++];
      return;
    }
    RefuseWord(bad);
  }
}

}  // namespace

void AskDoubles(std::string_view prompt, std::initializer_list<double*> into) {
  AskNumbers<double>(prompt, into, ParseDouble);
}

void AskLongDouble(std::string_view prompt, long double* into) {
  AskNumbers<long double>(prompt, {into}, ParseLongDouble);
}

void AskInt(std::string_view prompt, int* into) {
  AskNumbers<int>(prompt, {into}, ParseInt);
}
