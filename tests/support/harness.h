// Test support: temporary folders, the real binary on a session file or a pseudo-terminal,
// and an in-process fixture around the two state records and the console.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "odlib/odlib.h"

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// Waits until the file at `path` is larger than `bytes` (a long construction under way);
// false after `seconds` without that.
bool WaitUntilLarger(const std::string& path, long long bytes, double seconds = 10);

// The threads of this process, -1 if they cannot be listed.
int ThreadCount();
// The same once the threads just joined have left the list, which a joined thread may stay in
// for a moment: waits up to a second for `expected`, then gives the count as it stands.
int ThreadCountAfterJoins(int expected);
// How many of `signals` the calling thread leaves unblocked.
int SignalsOpen(std::initializer_list<int> signals);

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A tmpfs of `bytes` mounted at `path` (a folder it creates), unmounted at the end; only
// root can mount, so Mounted() is false for other users.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& path, long bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  // Makes it read-only; false when that failed.
  bool MakeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
};

struct RunResult {
  std::string screen;  // standard output
  std::string errors;  // standard error
  int status = -1;     // exit status, or 128 + signal when killed
};

// Runs the program in `dir` with `session` as its standard input and `args` as its
// command line.
RunResult RunSession(const std::string& dir, const std::string& session,
                     const std::vector<std::string>& args = {});
// The same with the program at `program`, an installed copy say.
RunResult RunSessionOf(const std::string& program, const std::string& dir,
                       const std::string& session, const std::vector<std::string>& args = {});

// How a pseudo-terminal session starts: the terminal's kind (TERM; empty: no TERM at all),
// its size and the program's command line.
struct PtyOptions {
  std::string term = "xterm";
  unsigned short rows = 24;
  unsigned short columns = 80;
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};  // "NAME=value": set in the program's environment
};

// The program on a pseudo-terminal: keys are sent as typed, the screen is read back.
class PtySession {
 public:
  explicit PtySession(const std::string& dir, const PtyOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(const std::string& keys);
  // Sends `keys` in one write, as a paste or a burst of typing comes.
  void SendAtOnce(const std::string& keys);
  // How many typed bytes the terminal holds that the program has not read yet (in the
  // terminal's own line mode, only those of whole lines).
  size_t Unread() const;
  // Waits until the program sleeps in a write to the screen, as it does while the terminal
  // holds its output back after Ctrl-S; false after `seconds` without that.
  bool WaitUntilWritingTheScreen(double seconds = 5) const;
  // Reads the screen until `text` has appeared after everything seen so far was consumed
  // by earlier waits; false after `seconds` without it.
  bool WaitFor(const std::string& text, double seconds = 5);
  // Reads the screen until it ends with `text` and nothing more comes for a moment: the
  // program waits for input right after it; false after `seconds` without it.
  bool WaitForTail(const std::string& text, double seconds = 5);
  // Everything the program has written so far.
  const std::string& Screen() const { return screen_; }
  pid_t Pid() const { return pid_; }
  void Signal(int sig);
  // Gives the terminal a new size, as a terminal window does when it is resized.
  void Resize(unsigned short rows, unsigned short columns);
  // Where the next WaitFor starts looking.
  size_t Seen() const { return seen_; }
  // Waits for the program to end and returns its exit status (128 + signal if killed).
  int Wait(double seconds = 5);
  // The terminal's local flags as the program left them.
  unsigned LocalFlags() const;
  // Sets them, as a shell does when a stopped program gives the terminal back.
  void SetLocalFlags(unsigned flags);

  // From the main menu at start: goes to the File menu's prompt for a scene file name;
  // false if it did not come.
  bool OpenSceneNamePrompt();
  // From the main menu at start: opens scene file `scene` and starts the object `name` of
  // the CSG type `typeKey` ('u', 'i' or 'd'), back in the main menu; false if it did not.
  bool OpenSceneWithObject(const std::string& scene, const std::string& name, char typeKey = 'u');
  // Right after OpenSceneWithObject, in the File menu: goes back to the main menu and through
  // the Construct menu to the coordinate file prompt of the construction `constructKey`
  // ('s', 'p', 'e', ...); false if the prompt did not come.
  bool OpenCoordinateFilePrompt(char constructKey);

 private:
  void Drain(double seconds);
  int master_ = -1;
  pid_t pid_ = -1;
  std::string screen_;
  size_t seen_ = 0;
  int status_ = -1;
};

// Sets the scene file type of `file`: "POV", "DKB", or "POV 3.7" as the status block names
// the POV type of a run given --pov 3.7.
void SetSceneType(POVFile& file, const std::string& type);

// Gives each test fresh records and, optionally, a console that reads `input` and
// writes the screen to a file.
class StateFixture {
 public:
  StateFixture();
  ~StateFixture();
  // Starts a console on `input`; Screen() returns what it printed.
  void UseInput(const std::string& input);
  std::string Screen();
  // Opens a scene file in the given type (see SetSceneType), as the File menu does.
  void OpenScene(const std::string& format);
  // The scene file's bytes so far (the buffer is flushed first).
  std::string Scene();
  std::string ScenePath() const { return dir_.File("scene.out"); }
  const TempDir& Dir() const { return dir_; }

  POVData data{};
  POVFile file;

 private:
  TempDir dir_;
  std::unique_ptr<Console> console_;
  int inFd_ = -1;
  int outFd_ = -1;
};
