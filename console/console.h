// The terminal layer: screen output, single keys and typed entries, on a terminal or a script.
#pragma once

#include <termios.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

class LineEditor;

// Thrown by every read when input has ended (end of file, read error, hang-up) or a
// terminating signal arrived; `main` catches it and finishes the scene file.
struct InputEnded {
  int signal = 0;  // 0 for end of input, else the signal number
};

// Thrown on a terminal by every read inside a form when the user presses Escape or Ctrl-G;
// the menu that started the form catches it and draws itself again.
struct FormCancelled {};

// Keys beyond the byte values a key read returns on a terminal.
inline constexpr int kKeyEscape = 0x1b;     // Escape alone, with nothing behind it
inline constexpr int kKeySequence = 0x100;  // a cursor, function or Alt key: one key
inline constexpr int kKeyResized = 0x101;   // a menu's key read: the terminal changed size

// Owns standard input and output for the run. On a terminal, keys are read in
// non-canonical mode without echo and typed entries a line at a time through the line
// editor, which reads in a like mode: from the first key to the end of the run the
// terminal never takes, nor echoes, a key itself. On a pipe or file, keys and entries come
// from the one byte stream.
class Console {
 public:
  Console(int inFd, int outFd);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view text);
  void Flush();
  void Clear();

  // One keystroke, echoed when asked for and printable. On a terminal an escape sequence
  // is one key, kKeySequence, and Escape alone is kKeyEscape. In a session file, comment
  // lines (a line that begins with "#") before it are skipped.
  int Key(bool echo);
  // A menu's key, echoed: as Key, and kKeyResized when the terminal changes size meanwhile.
  int MenuKey();
  // One blank-delimited word; leading blanks, line ends and, in a session file, comment
  // lines are skipped.
  std::string Word();
  // On a terminal, the rest of the typed line without its leading and trailing blanks
  // (empty lines are skipped); from a script, one word as Word reads it, or a name between
  // double quotes (from the first quote to the last one on the line).
  std::string Line();
  // Drops what is left of the current input line.
  void DropLine();
  // On a terminal, drops what is left of the typed line when an action ends and returns
  // it without its blanks; from a script nothing is dropped and the result is empty.
  std::string DropSurplus();

  // On a terminal that is too small for the screens, the line that says so; else empty.
  std::string SizeNote();

  // Throws InputEnded when a terminating signal has arrived.
  void CheckInterrupt() const;
  // On a terminal, whether Escape alone or Ctrl-G is among the keys typed so far, read
  // without waiting; it is dropped with the keys before it, the others stay typed ahead.
  bool CancelTyped();
  // Waits until `fd` has something to read, or its end: a pipe waiting for its writer. On a
  // terminal, Escape alone or Ctrl-G typed meanwhile throws FormCancelled, and any other key
  // waits for the read it is for; a terminating signal throws InputEnded.
  void WaitForFile(int fd);

  // While the program waits on work of its own: waits up to `ms` for a key, true when it is
  // Escape alone or Ctrl-G, the keys that stop the work; any other key is dropped. Not on a
  // terminal, only waits. Throws InputEnded as every read does.
  bool StopKeyWithin(int ms);

  // Called before every blocking read, so nothing written so far waits in a buffer.
  void SetIdleHook(void (*hook)()) { idleHook_ = hook; }

  bool InputIsTerminal() const { return inTty_; }
  bool OutputIsTerminal() const { return outTty_; }
  // Where the cursor stands after what was written: at the start of a line or not.
  bool AtLineStart() const { return lineTail_.empty(); }

 private:
  int NextByte();
  int PeekByte();
  void Take(size_t count);
  int TerminalKey(bool menu);
  bool TypedByteWithin(int ms, bool stopOnResize = false);
  bool TypedMoreWithin(int ms, bool stopOnResize = false);
  int TakeTypedByte();
  std::string RestOfSequence();
  static int EditorByte(void* self);
  void ReadEditedLine();
  bool FillBuffer();
  enum class Waited { Ready, TimedOut, Resized, Continued };
  Waited WaitReadable(int ms = -1, bool stopOnResize = false);
  void SkipBlankRest();
  void SkipCommentLines();
  std::string ScriptName();
  void KeyMode();
  void LineMode();
  bool ResumeMode();
  void Redraw();
  const char* ClearText() const;

  int inFd_;
  int outFd_;
  bool inTty_;
  bool outTty_;
  bool smart_;  // the output is a terminal that takes escape sequences
  termios saved_{};
  bool keyMode_ = false;
  bool editing_ = false;  // the line editor owns the terminal's mode
  termios editMode_{};    // the mode it set, to set again after a stop
  bool editModeKnown_ = false;
  std::string out_;
  std::string lineTail_;    // what was written since the last line end
  std::string shown_;       // what was written since the screen was last cleared
  std::string editPrompt_;  // the prompt of the line being edited
  std::string in_;          // bytes read but not yet taken
  size_t inPos_ = 0;
  std::string ahead_;       // bytes typed on the terminal, not yet taken as keys or lines
  std::string editorKeys_;  // the line editor's form of the key taken last, not yet given
  bool quoteNext_ = false;  // the line editor takes the next byte as it is
  InputEnded stopped_;      // why the line editor's read stopped
  std::unique_ptr<LineEditor> editor_;
  int last_ = '\n';  // the byte taken last, to know where a line ends
  bool inEnded_ = false;
  void (*idleHook_)() = nullptr;
};

// The console of the run, set by `main` (and by tests).
extern Console* con;

// Told of every key and entry the program takes, where the console takes them: the session
// journal, when the run keeps one.
class InputWatcher {
 public:
  virtual void Reading() = 0;  // a key or entry read begins
  virtual void Key(int key) = 0;
  // `isName`: a whole-line name, which may hold blanks.
  virtual void Entry(const std::string& word, bool isName) = 0;
  // The prompt the next entries answer.
  virtual void Prompt(std::string_view prompt) = 0;

 protected:
  ~InputWatcher() = default;
};
// The watcher of the run, or null; set by `main` with the journal.
extern InputWatcher* inputWatcher;

// Installs the handlers of SIGINT, SIGQUIT, SIGTERM and SIGHUP, which only note the signal,
// of SIGCONT, after which the terminal is put back in the mode the program reads in, and of
// SIGWINCH, after which a waiting menu is drawn again.
void InstallSignalHandlers();
// The signal that asked the program to end, or 0.
int PendingSignal();
// Starts a thread that runs `body` with every signal blocked: signals stay with the main
// thread, whose reads they must interrupt. Throws std::system_error as std::thread does.
std::thread StartQuietThread(std::function<void()> body);
// Throws InputEnded when a terminating signal has arrived; long writes call it between
// statements so a signal ends the run with the scene file whole.
void CheckInterrupt();
// The same for `ticks` steps of a loop at once, as that many calls would count them.
void CheckInterrupt(unsigned long long ticks);
// For work that takes no key but may go on without end, such as copying a pipe: as
// CheckInterrupt, and on a terminal throws FormCancelled once Escape or Ctrl-G is typed.
void CheckCancelled();
// The ticks CheckInterrupt has counted, and whether it counts them; every 1,024 ticks it
// calls `tickHook`, when there is one (the progress line's).
extern unsigned long long progressTicks;
extern bool progressOn;
extern void (*tickHook)();

void clrscr();
void Print(std::string_view text);
// Waits for one key, without echo; used after every "Press Enter to Return".
int GetKey();
// A menu's key: read with echo, a lower-case letter turned into its capital.
int GetChoice();
// A chooser's key inside a form: as GetChoice, but cursor and function keys are passed
// over, and on a terminal Escape or Ctrl-G throws FormCancelled.
int GetFormChoice();
// Before a form's return prompt: drops the surplus of the typed line and says so.
void NoteIgnored();

// `text` with each control character shown as ^ and a letter, as a terminal shows it.
std::string Visible(std::string_view text);
// `n` in decimal with a comma between each group of three digits: 61,144.
std::string WithThousands(unsigned long long n);

// Typed entries. Each prints its prompt and reads; a word that is not a number prints
// an error, drops the rest of the line and asks the same prompt again from its first value.
// On a terminal a word or line that holds a control character is refused the same way.
std::string AskWord(std::string_view prompt);
// A name that may hold blanks on a terminal (Console::Line); one word from a script.
std::string AskLine(std::string_view prompt);
// A typed number of magnitude `from` or more is refused as too large for the renderer to read,
// and asked again: the scene file's language reads number words of a limited length. Until it
// is set, only numbers that are not finite are refused.
void SetTypedNumberBound(long double from);
void AskDoubles(std::string_view prompt, std::initializer_list<double*> into);
void AskLongDouble(std::string_view prompt, long double* into);
void AskInt(std::string_view prompt, int* into);

// Whole-word conversions, as the typed entries use them.
bool ParseDouble(const std::string& word, double* value);
bool ParseLongDouble(const std::string& word, long double* value);
bool ParseInt(const std::string& word, int* value);
// False for a value the renderers cannot read: infinite, not a number, or beyond the range
// of a double (which is what they read).
bool IsFiniteNumber(long double value);
