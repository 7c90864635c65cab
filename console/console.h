// The terminal layer: screen output, single keys and typed entries, on a terminal or a script.
#pragma once

#include <termios.h>

#include <initializer_list>
#include <string>
#include <string_view>

// Thrown by every read when input has ended (end of file, read error, hang-up) or a
// terminating signal arrived; `main` catches it and finishes the scene file.
struct InputEnded {
  int signal = 0;  // 0 for end of input, else the signal number
};

// Owns standard input and output for the run. On a terminal, keys are read in
// non-canonical mode without echo and typed entries a line at a time in canonical mode;
// on a pipe or file, keys and entries come from the one byte stream.
class Console {
 public:
  Console(int inFd, int outFd);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view text);
  void Flush();
  void Clear();

  // One keystroke, echoed when asked for and printable. In a session file, comment lines
  // (a line that begins with "#") before it are skipped.
  int Key(bool echo);
  // One blank-delimited word; leading blanks, line ends and, in a session file, comment
  // lines are skipped.
  std::string Word();
  // Drops what is left of the current input line.
  void DropLine();

  // Throws InputEnded when a terminating signal has arrived.
  void CheckInterrupt() const;

  // Called before every blocking read, so nothing written so far waits in a buffer.
  void SetIdleHook(void (*hook)()) { idleHook_ = hook; }

  bool InputIsTerminal() const { return inTty_; }
  bool OutputIsTerminal() const { return outTty_; }

 private:
  int NextByte();
  int PeekByte();
  void Take(size_t count);
  void TakeAheadLine();
  int TakeAheadKey();
  int ReadKeyByte();
  bool FillBuffer();
  bool WaitReadable();
  void SkipBlankRest();
  void SkipCommentLines();
  void KeyMode();
  void LineMode();
  void ResumeMode();

  int inFd_;
  int outFd_;
  bool inTty_;
  bool outTty_;
  termios saved_{};
  bool keyMode_ = false;
  std::string out_;
  std::string in_;  // bytes read but not yet taken
  size_t inPos_ = 0;
  std::string ahead_;  // terminal input that arrived behind the line being read
  int last_ = '\n';    // the byte taken last, to know where a line ends
  bool inEnded_ = false;
  void (*idleHook_)() = nullptr;
};

// The console of the run, set by `main` (and by tests).
extern Console* con;

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, which only note the signal, and of
// SIGCONT, after which the terminal is put back in the mode the program reads in.
void InstallSignalHandlers();
// The signal that asked the program to end, or 0.
int PendingSignal();
// Throws InputEnded when a terminating signal has arrived; long writes call it between
// statements so a signal ends the run with the scene file whole.
void CheckInterrupt();

void clrscr();
void Print(std::string_view text);
// Waits for one key, without echo; used after every "Press Enter to Return".
int GetKey();
// Reads one key with echo and turns a lower-case letter into its capital.
int GetChoice();

// Typed entries. Each prints its prompt and reads; a word that is not a number prints
// an error, drops the rest of the line and asks the same prompt again from its first value.
std::string AskWord(std::string_view prompt);
void AskDoubles(std::string_view prompt, std::initializer_list<double*> into);
void AskLongDouble(std::string_view prompt, long double* into);
void AskInt(std::string_view prompt, int* into);

// Whole-word conversions, as the typed entries use them.
bool ParseDouble(const std::string& word, double* value);
bool ParseLongDouble(const std::string& word, long double* value);
bool ParseInt(const std::string& word, int* value);
