// The terminal layer: screen output, single keys and typed entries, on a terminal or a script.
#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "console/line_editor.h"

Console* con = nullptr;
InputWatcher* inputWatcher = nullptr;

namespace {

// The line editor's key that takes the next key into the line as it is: Ctrl-V.
constexpr int kQuoteByte = 0x16;
// How long an Escape waits for the rest of a sequence before it counts as a key alone.
constexpr int kEscapeWaitMs = 50;
// The size the screens need: the banners' width and the main menu's height.
constexpr int kScreenColumns = 66;
constexpr int kScreenRows = 24;

volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t continued = 0;    // set when the run goes on after a stop
volatile sig_atomic_t resized = 0;      // set when the terminal changed size
volatile sig_atomic_t editorStale = 0;  // the same, until the line editor has been told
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

void NoteResized(int) {
  resized = 1;
  editorStale = 1;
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
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = NoteContinued;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = NoteResized;
  sigaction(SIGWINCH, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() {
  return pendingSignal;
}

void CheckInterrupt() {
  CheckInterrupt(1);
}

std::thread StartQuietThread(std::function<void()> body) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

// Cheap enough for every segment of a sweep: the hook reads the clock every 1024 ticks.
unsigned long long progressTicks = 0;
bool progressOn = false;
void (*tickHook)() = nullptr;

void CheckInterrupt(unsigned long long ticks) {
  if (pendingSignal != 0) throw InputEnded{pendingSignal};
  if (!progressOn) return;
  unsigned long long before = progressTicks;
  progressTicks += ticks;
  if ((before >> 10) != (progressTicks >> 10) && tickHook) tickHook();
}

void CheckCancelled() {
  CheckInterrupt(0);
  if (con != nullptr && con->CancelTyped()) throw FormCancelled{};
}

namespace {
// A terminal that is dumb, or of no known kind, takes no escape sequences.
bool SmartTerminal(int fd) {
  const char* term = std::getenv("TERM");
  return isatty(fd) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}
}  // namespace

Console::Console(int inFd, int outFd)
    : inFd_(inFd),
      outFd_(outFd),
      inTty_(isatty(inFd) == 1),
      outTty_(isatty(outFd) == 1),
      smart_(SmartTerminal(outFd)) {
  if (inTty_ && tcgetattr(inFd_, &saved_) != 0) inTty_ = false;
  // Made while the terminal is in its own mode, which the editor takes for the one to give
  // back at its end; made later, it would set that mode for a moment itself.
  if (inTty_) editor_ = std::make_unique<LineEditor>(inFd_, outFd_, &Console::EditorByte, this);
}

Console::~Console() {
  Flush();
  editor_.reset();  // it gives the terminal back the mode it found
  LineMode();
}

void Console::Write(std::string_view text) {
  out_.append(text);
  shown_.append(text);
  // A screen is a few kB; a form asked again and again keeps only its last part.
  constexpr size_t kShownRoom = 64 << 10;
  if (shown_.size() > kShownRoom) {
    size_t cut = shown_.find('\n', shown_.size() - kShownRoom / 2);
    shown_.erase(0, cut == std::string::npos ? shown_.size() : cut + 1);
  }
  size_t end = text.rfind('\n');
  if (end == std::string_view::npos) {
    lineTail_.append(text);
  } else {
    lineTail_.assign(text.substr(end + 1));
  }
}

void Console::Flush() {
  WriteAll(outFd_, out_);
  out_.clear();
}

const char* Console::ClearText() const {
  return smart_ ? "\x1b[H\x1b[2J" : "\f";
}

void Console::Clear() {
  Write(ClearText());
  lineTail_.clear();
  shown_.clear();
}

void Console::CheckInterrupt() const {
  ::CheckInterrupt();
}

// Non-canonical, no echo, one byte at a time; signals stay on so Ctrl-C still ends the run.
// Once the first key is read the terminal stays in it (or in the line editor's like mode)
// to the end of the run: keys typed while the program is busy wait as they were typed,
// where the terminal's own line mode would echo them, take Enter and Ctrl-D itself, and
// turn Ctrl-D into a NUL byte for the next read.
void Console::KeyMode() {
  if (!inTty_ || keyMode_) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inFd_, TCSANOW, &raw);
  keyMode_ = true;
}

// The terminal's own settings, canonical input with its echo, given back at the end.
void Console::LineMode() {
  if (!inTty_ || !keyMode_) return;
  tcsetattr(inFd_, TCSANOW, &saved_);
  keyMode_ = false;
}

// A shell takes the terminal back in its own mode when the program is stopped (Ctrl-Z);
// when the program goes on, the mode it was reading in is set again, and the screen, which
// the shell has written over, is drawn again: true then.
bool Console::ResumeMode() {
  if (continued == 0) return false;
  continued = 0;
  if (!inTty_) return false;
  if (editing_) {
    if (editModeKnown_) tcsetattr(inFd_, TCSANOW, &editMode_);
  } else if (keyMode_) {
    keyMode_ = false;
    KeyMode();
  } else {
    tcsetattr(inFd_, TCSANOW, &saved_);
  }
  Redraw();
  return true;
}

// The screen drawn again from its last clearing on; a line being edited is left out, for the
// line editor draws it itself.
void Console::Redraw() {
  if (!outTty_) return;
  std::string text = shown_;
  if (editing_ && text.size() >= editPrompt_.size() &&
      text.compare(text.size() - editPrompt_.size(), editPrompt_.size(), editPrompt_) == 0) {
    text.resize(text.size() - editPrompt_.size());
  }
  out_.append(ClearText()).append(text);
  Flush();
}

// Blocks until input or a terminating signal arrives, or for `ms` when that is not -1;
// with `stopOnResize`, also until the terminal changes size.
Console::Waited Console::WaitReadable(int ms, bool stopOnResize) {
  for (;;) {
    CheckInterrupt();
    // The line editor draws its line again too, once its wait for a key returns.
    if (ResumeMode() && editing_ && ms < 0) return Waited::Continued;
    if (stopOnResize && resized != 0) return Waited::Resized;
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int n = poll(fds, wakePipe[0] >= 0 ? 2 : 1, ms);
    if (n < 0 && errno == EINTR) continue;
    CheckInterrupt();
    if (n == 0) return Waited::TimedOut;
    if (n > 0 && fds[0].revents == 0) {
      DrainWakePipe();  // only a signal's wake-up
      continue;
    }
    return Waited::Ready;  // input, its end, or an error the read then meets
  }
}

void Console::WaitForFile(int fd) {
  for (;;) {
    CheckInterrupt();
    ResumeMode();
    if (idleHook_) idleHook_();
    Flush();
    if (CancelTyped()) throw FormCancelled{};
    pollfd fds[3] = {{fd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}, {inTty_ ? inFd_ : -1, POLLIN, 0}};
    int n = poll(fds, 3, -1);
    if (n < 0 && errno == EINTR) continue;
    CheckInterrupt();
    if (fds[0].revents != 0) return;
    if (fds[1].revents != 0) DrainWakePipe();
  }
}

// Appends what one read delivers to the input buffer; false at end of input. On a
// terminal that is one line from the line editor.
bool Console::FillBuffer() {
  if (inEnded_) return false;
  if (inPos_ > 0 && inPos_ == in_.size()) {
    in_.clear();
    inPos_ = 0;
  }
  if (inTty_) {
    ReadEditedLine();
    return true;
  }
  if (idleHook_) idleHook_();
  Flush();
  char chunk[4096];
  for (;;) {
    WaitReadable();
    ssize_t n = read(inFd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    in_.append(chunk, static_cast<size_t>(n));
    return true;
  }
  inEnded_ = true;
  return false;
}

// True when a typed byte is waiting in `ahead_`, reading the terminal for up to `ms`
// (-1: as long as it takes). Throws InputEnded at the end of input.
bool Console::TypedByteWithin(int ms, bool stopOnResize) {
  while (ahead_.empty()) {
    if (!TypedMoreWithin(ms, stopOnResize)) return false;
  }
  return true;
}

// Appends to `ahead_` what one read of the terminal delivers within `ms` (-1: as long as
// it takes); false when nothing came. Throws InputEnded at the end of input.
bool Console::TypedMoreWithin(int ms, bool stopOnResize) {
  for (;;) {
    Waited waited = WaitReadable(ms, stopOnResize);
    if (waited != Waited::Ready) return false;
    char chunk[256];
    ssize_t n = read(inFd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) throw InputEnded{};
    ahead_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

int Console::TakeTypedByte() {
  int c = static_cast<unsigned char>(ahead_[0]);
  ahead_.erase(0, 1);
  return c;
}

bool Console::CancelTyped() {
  if (!inTty_) return false;
  KeyMode();
  for (size_t at = 0; at < ahead_.size() || TypedMoreWithin(0); ++at) {
    int c = static_cast<unsigned char>(ahead_[at]);
    bool cancel = c == LineEditor::kCancelByte;
    // An Escape that nothing follows within a sequence's time is a key alone; one that
    // something follows begins a sequence or an Alt key.
    if (c == kKeyEscape && at + 1 == ahead_.size()) cancel = !TypedMoreWithin(kEscapeWaitMs);
    if (cancel) {
      ahead_.erase(0, at + 1);
      return true;
    }
  }
  return false;
}

// The rest of an escape sequence whose Escape was taken and that has a byte more waiting: CSI
// is ESC [, parameter and intermediate bytes, and a final byte (the Linux console's function
// keys have a second [ before theirs); SS3 is ESC O and the same; ESC and any other byte is an
// Alt key, of a whole UTF-8 character or of a whole sequence. A byte that cannot belong to the
// sequence is left for the next key.
std::string Console::RestOfSequence() {
  std::string rest(1, static_cast<char>(TakeTypedByte()));
  auto next = [&]() -> int {
    return TypedByteWithin(kEscapeWaitMs) ? static_cast<unsigned char>(ahead_[0]) : -1;
  };
  if (rest[0] == 'O' || rest[0] == '[') {
    if (rest[0] == '[' && next() == '[') rest.push_back(static_cast<char>(TakeTypedByte()));
    for (int b = next(); b >= 0x20 && b < 0x7f; b = next()) {
      rest.push_back(static_cast<char>(TakeTypedByte()));
      if (b >= 0x40) break;  // the final byte
    }
  } else if (rest[0] == kKeyEscape) {
    if (next() >= 0) rest += RestOfSequence();
  } else if (static_cast<unsigned char>(rest[0]) >= 0xC0) {
    for (int b = next(); b >= 0x80 && b < 0xC0; b = next()) {
      rest.push_back(static_cast<char>(TakeTypedByte()));
    }
  }
  return rest;
}

// The line editor's keys. An Escape that nothing follows within the time a terminal
// takes to send a whole sequence is the cancel key; any other sequence is one key, given to
// the editor as the one sequence it is bound to for that key, or not at all.
int Console::EditorByte(void* self) {
  auto* console = static_cast<Console*>(self);
  if (!console->editModeKnown_) {
    // The editor has set its mode by the time it asks for its first key.
    console->editModeKnown_ = tcgetattr(console->inFd_, &console->editMode_) == 0;
  }
  try {
    std::string& keys = console->editorKeys_;
    while (keys.empty()) {
      if (!console->TypedByteWithin(-1)) return LineEditor::kRedrawByte;
      int c = console->TakeTypedByte();
      // Ctrl-V puts the key after it into the line as it is typed: its bytes one by one.
      bool quoted = console->quoteNext_;
      console->quoteNext_ = c == kQuoteByte && !quoted;
      if (c != kKeyEscape || quoted) return c;
      if (!console->TypedByteWithin(kEscapeWaitMs)) return LineEditor::kCancelByte;
      keys = LineEditor::KeyOfSequence(console->RestOfSequence());
    }
    int c = static_cast<unsigned char>(keys[0]);
    keys.erase(0, 1);
    return c;
  } catch (const InputEnded& ended) {
    console->stopped_ = ended;
    return -1;
  }
}

// One line through the line editor, which shows the start of the screen line it follows
// as its prompt, so it can draw the line again while it is edited.
void Console::ReadEditedLine() {
  KeyMode();
  std::string prompt = lineTail_;
  if (out_.size() >= prompt.size() &&
      out_.compare(out_.size() - prompt.size(), prompt.size(), prompt) == 0) {
    out_.resize(out_.size() - prompt.size());
  } else {
    out_.push_back('\r');  // part of it is on the screen already: the editor writes it over
  }
  if (idleHook_) idleHook_();
  Flush();
  if (editorStale != 0) {
    editorStale = 0;
    editor_->Resized();
  }
  editModeKnown_ = false;
  editorKeys_.clear();
  quoteNext_ = false;
  editPrompt_ = prompt;
  editing_ = true;
  stopped_ = InputEnded{};
  std::string line;
  LineEditor::Result result = editor_->Read(prompt, &line);
  editing_ = false;
  keyMode_ = false;
  KeyMode();  // the editor's mode between lines takes no key either, but is not quite ours
  // A read that stopped leaves its line on the screen without its end: what is written next
  // starts a line of its own.
  lineTail_ = result == LineEditor::Result::Stopped ? prompt + line : "";
  if (result == LineEditor::Result::Cancelled) {
    in_.clear();
    inPos_ = 0;
    last_ = '\n';
    throw FormCancelled{};
  }
  if (result == LineEditor::Result::Stopped) {
    inEnded_ = stopped_.signal == 0;
    throw stopped_;
  }
  in_.append(line);
  in_.push_back('\n');
  shown_.append(line).push_back('\n');  // as the editor left it on the screen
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

// A key from the terminal: a byte, or a whole escape sequence as one key.
int Console::TerminalKey(bool menu) {
  if (!TypedByteWithin(-1, menu)) return kKeyResized;
  int c = TakeTypedByte();
  if (c != kKeyEscape) return c;
  if (!TypedByteWithin(kEscapeWaitMs)) return kKeyEscape;
  RestOfSequence();
  return kKeySequence;
}

bool Console::StopKeyWithin(int ms) {
  if (!inTty_) {
    CheckInterrupt();
    poll(nullptr, 0, ms);
    CheckInterrupt();
    return false;
  }
  KeyMode();
  Flush();
  if (!TypedByteWithin(ms)) return false;
  int c = TakeTypedByte();
  if (c == LineEditor::kCancelByte) return true;  // Ctrl-G
  if (c != kKeyEscape) return false;
  if (!TypedByteWithin(kEscapeWaitMs)) return true;
  RestOfSequence();  // a cursor or function key's rest
  return false;
}

int Console::Key(bool echo) {
  int c;
  if (inTty_) {
    // A terminal's keys never come from the pending rest of a typed line.
    KeyMode();
    if (idleHook_) idleHook_();
    Flush();
    c = TerminalKey(false);
  } else {
    SkipCommentLines();
    c = NextByte();
    if (c == EOF) throw InputEnded{};
    if (c != '\n') SkipBlankRest();
  }
  if (echo && c >= 0x20 && c < 0x7f) Write(std::string(1, static_cast<char>(c)));
  return c;
}

int Console::MenuKey() {
  if (!inTty_) return Key(true);
  KeyMode();
  if (idleHook_) idleHook_();
  Flush();
  int c = TerminalKey(true);
  if (c >= 0x20 && c < 0x7f) Write(std::string(1, static_cast<char>(c)));
  return c;
}

std::string Console::Word() {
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

// From a script, a name is one word; a name that holds blanks is written between double
// quotes, and runs from the first quote to the last one on its line.
std::string Console::ScriptName() {
  std::string word = Word();
  if (word[0] != '"') return word;
  size_t closing = std::string::npos;
  for (size_t pos = inPos_; last_ != '\n';) {
    if (pos >= in_.size()) {
      size_t ahead = pos - inPos_;
      if (!FillBuffer()) break;
      pos = inPos_ + ahead;  // the buffer may have been emptied before the read
      continue;
    }
    if (in_[pos] == '\n') break;
    if (in_[pos] == '"') closing = pos;
    ++pos;
  }
  if (closing != std::string::npos) {
    std::string name = word.substr(1) + in_.substr(inPos_, closing - inPos_);
    Take(closing + 1 - inPos_);
    SkipBlankRest();
    return name;
  }
  if (word.size() > 2 && word.back() == '"') return word.substr(1, word.size() - 2);
  return word;
}

std::string Console::Line() {
  if (!inTty_) return ScriptName();
  int c;
  while ((c = NextByte()) != EOF && IsSpace(c)) {
  }
  if (c == EOF) throw InputEnded{};
  std::string line(1, static_cast<char>(c));
  while ((c = NextByte()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  line.erase(line.find_last_not_of(" \t\r") + 1);
  return line;
}

std::string Console::DropSurplus() {
  if (!inTty_) return "";
  std::string rest;
  while (last_ != '\n' && inPos_ < in_.size()) {
    rest.push_back(in_[inPos_]);
    Take(1);
  }
  if (!rest.empty() && rest.back() == '\n') rest.pop_back();
  size_t first = rest.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return rest.substr(first, rest.find_last_not_of(" \t\r") + 1 - first);
}

std::string Console::SizeNote() {
  resized = 0;
  winsize size{};
  if (!outTty_ || ioctl(outFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return "";
  if (size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows) return "";
  return "Terminal is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
         "; Ondrel needs " + std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
         " to show its screens whole";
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
  if (inputWatcher) inputWatcher->Reading();
  int c = con->Key(false);
  if (inputWatcher) inputWatcher->Key(c);
  return c;
}

namespace {
int Capital(int c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

bool HoldsControl(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// On a terminal, asks again while the answer holds a control character; only the answer
// taken is journalled, as a session file takes every answer.
std::string AskName(std::string_view prompt, std::string (Console::*read)()) {
  for (;;) {
    Print(prompt);
    if (inputWatcher) inputWatcher->Prompt(prompt);
    if (inputWatcher) inputWatcher->Reading();
    std::string answer = (con->*read)();
    if (!con->InputIsTerminal() || !HoldsControl(answer)) {
      if (inputWatcher) inputWatcher->Entry(answer, read == &Console::Line);
      return answer;
    }
    Print("\nError: \"" + Visible(answer) + "\" holds a control character\n");
  }
}
}  // namespace

int GetChoice() {
  if (inputWatcher) inputWatcher->Reading();
  int c = con->MenuKey();
  if (inputWatcher && c != kKeyResized) inputWatcher->Key(c);
  return Capital(c);
}

// The cursor and function keys it passes over, and the cancel key, are not journalled.
int GetFormChoice() {
  if (inputWatcher) inputWatcher->Reading();
  for (;;) {
    int c = con->Key(true);
    if (c == kKeySequence) continue;
    if (con->InputIsTerminal() && (c == kKeyEscape || c == LineEditor::kCancelByte))
      throw FormCancelled{};
    if (inputWatcher) inputWatcher->Key(c);
    return Capital(c);
  }
}

void NoteIgnored() {
  std::string rest = con->DropSurplus();
  if (rest.empty()) return;
  // A prompt answered from the typed line ahead leaves the cursor behind it.
  if (!con->AtLineStart()) Print("\n");
  Print("Ignored: " + Visible(rest) + "\n");
}

std::string Visible(std::string_view text) {
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown.push_back('^');
      shown.push_back(static_cast<char>(byte ^ 0x40));
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::string WithThousands(unsigned long long n) {
  std::string digits = std::to_string(n);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

std::string AskWord(std::string_view prompt) {
  return AskName(prompt, &Console::Word);
}

std::string AskLine(std::string_view prompt) {
  return AskName(prompt, &Console::Line);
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

bool IsFiniteNumber(long double value) {
  return std::isfinite(value) && std::fabs(value) <= DBL_MAX;
}

namespace {

long double typedNumberBound = HUGE_VALL;

// Why a typed word is refused as a number.
enum class Refusal { NotANumber, NotFinite, TooLarge };

constexpr std::string_view kRefusalText[] = {
    "\" is not a number\n",
    "\" is not a finite number\n",
    "\" is too large for the renderer to read\n",
};

void RefuseWord(const std::string& word, Refusal why) {
  // A transcript keeps the word's bytes as they came; a terminal is not sent them raw.
  bool terminal = con->InputIsTerminal() || con->OutputIsTerminal();
  Print("\nError: \"" + (terminal ? Visible(word) : word) +
        std::string(kRefusalText[static_cast<int>(why)]));
  con->DropLine();
}

// True, with the reason in `why`, for a word that is no number (`number` false) or whose
// value `v` the renderer cannot read.
bool Refused(bool number, long double v, Refusal* why) {
  if (!number) {
    *why = Refusal::NotANumber;
  } else if (!IsFiniteNumber(v)) {
    *why = Refusal::NotFinite;
  } else if (!(std::fabs(v) < typedNumberBound)) {
    *why = Refusal::TooLarge;
  } else {
    return false;
  }
  return true;
}

// Reads `count` words into numbers through `parse`; nothing is stored until all are good.
template <typename T, typename Parse>
void AskNumbers(std::string_view prompt, std::initializer_list<T*> into, Parse parse) {
  for (;;) {
    Print(prompt);
    if (inputWatcher) inputWatcher->Prompt(prompt);
    std::vector<T> values;
    std::string bad;
    Refusal why = Refusal::NotANumber;
    for (size_t i = 0; i < into.size(); ++i) {
      if (inputWatcher) inputWatcher->Reading();
      std::string word = con->Word();
      if (inputWatcher) inputWatcher->Entry(word, false);
      T v{};
      bool number = parse(word, &v);
      if (Refused(number, static_cast<long double>(v), &why)) {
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
    RefuseWord(bad, why);
  }
}

}  // namespace

void SetTypedNumberBound(long double from) {
  typedNumberBound = from;
}

void AskDoubles(std::string_view prompt, std::initializer_list<double*> into) {
  AskNumbers<double>(prompt, into, ParseDouble);
}

void AskLongDouble(std::string_view prompt, long double* into) {
  AskNumbers<long double>(prompt, {into}, ParseLongDouble);
}

void AskInt(std::string_view prompt, int* into) {
  AskNumbers<int>(prompt, {into}, ParseInt);
}
