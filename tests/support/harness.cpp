// Test support: temporary folders, the real binary on a session file or a pseudo-terminal,
// and an in-process fixture around the two state records and the console.
#include "support/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/ondrel.h"

// Runs the program for tests and captures what it does, either on a session file or on a
// pseudo-terminal, and sets up its state in-process as well. Both ways of running fork, start the
// binary through ExecProgram and turn the wait status into one number with DecodeStatus. A
// pseudo-terminal session gathers all output in one growing string through Drain, and its waits
// search that string from a position that moves forward. The in-process fixture points the
// program's globals at its own records and console, so only one can be in use at a time.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

bool WaitUntilLarger(const std::string& path, long long bytes, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    struct stat info {};
    // A file that does not exist yet counts as not larger, so the wait may begin before the
    // program creates it. The deadline is tested after the size, so even a zero timeout looks
    // once.
    if (stat(path.c_str(), &info) == 0 && info.st_size > bytes) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs this writable copy, which then holds the real
  // name.
  std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken the folder's write permission away, and its entries could not be removed
  // then. Errors go to `ignored` because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

int ThreadCount() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

int ThreadCountAfterJoins(int expected) {
  for (int i = 0; i < 100 && ThreadCount() != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ThreadCount();
}

int SignalsOpen(std::initializer_list<int> signals) {
  sigset_t mask;
  // With a null set, pthread_sigmask changes nothing and only reports the current mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  int open = 0;
  for (int signal : signals) {
    if (!sigismember(&mask, signal)) ++open;
  }
  return open;
}

SmallFileSystem::SmallFileSystem(const std::string& path, long bytes) : path_(path) {
  mkdir(path.c_str(), 0755);
  std::string size = "size=" + std::to_string(bytes);
  // The effective user is tested first, so mount is not even tried without root.
  mounted_ = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // A detaching unmount succeeds even while a file on it is still open.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

bool SmallFileSystem::MakeReadOnly() {
  return mounted_ && mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

namespace {

// A sanitizer report of the program fails the test that ran it, whatever else that test
// looks at (in a sanitized build the program's own reports come on its standard error).
void ExpectNoSanitizerReport(const std::string& output) {
  for (const char* mark : {"runtime error:", "AddressSanitizer", "LeakSanitizer"}) {
    if (output.find(mark) != std::string::npos) {
      ADD_FAILURE() << "the program reported:\n" << output;
      return;
    }
  }
}

// A program killed by SIGKILL (9) gives 137, as a shell reports it; -1 is left for a status that
// is neither an exit nor a death by signal.
int DecodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Runs the program at `program` with `args`; returns only if it could not be started.
void ExecProgram(const std::vector<std::string>& args, const char* program = ONDREL_BIN) {
  // The pointers refer to the strings in `args`, which must stay alive until execv; the list has
  // to end with a null pointer. The program sees "ondrel" as its name whatever path it is started
  // from.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("ondrel"));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program, argv.data());
}

}  // namespace

RunResult RunSession(const std::string& dir, const std::string& session,
                     const std::vector<std::string>& args) {
  return RunSessionOf(ONDREL_BIN, dir, session, args);
}

RunResult RunSessionOf(const std::string& program, const std::string& dir,
                       const std::string& session, const std::vector<std::string>& args) {
  // The child opens these paths after its chdir, so `dir` has to be absolute.
  std::string input = dir + "/.session-input";
  WriteFile(input, session);
  std::string outPath = dir + "/.session-screen";
  std::string errPath = dir + "/.session-errors";
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves with _exit so that it neither runs the test process's exit handlers nor
    // flushes its copied buffers. Status 126 means the folder could not be entered, 127 that the
    // program did not start.
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open(input.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    ExecProgram(args, program.c_str());
    _exit(127);
  }
  int raw = 0;
  // This waits without a limit, so the session must make the program end. The output files are
  // read only afterwards, when they are complete.
  waitpid(pid, &raw, 0);
  RunResult result;
  result.status = DecodeStatus(raw);
  result.screen = ReadFile(outPath);
  result.errors = ReadFile(errPath);
  ExpectNoSanitizerReport(result.errors);
  std::filesystem::remove(input);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

PtySession::PtySession(const std::string& dir, const PtyOptions& options) {
  winsize size{options.rows, options.columns, 0, 0};
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.term.empty()) {
      unsetenv("TERM");
    } else {
      setenv("TERM", options.term.c_str(), 1);
    }
    for (const std::string& setting : options.env) {
      // Split at the first equals sign, so "A=b=c" sets A to "b=c".
      size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    ExecProgram(options.args);
    _exit(127);
  }
}

PtySession::~PtySession() {
  ExpectNoSanitizerReport(screen_);
  // A negative status means Wait has not collected the program yet. Once it has, the pid may
  // belong to another process and must not be killed.
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    int raw;
    waitpid(pid_, &raw, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Send(const std::string& keys) {
  for (char c : keys) {
    // One keystroke at a time, as a person types.
    [[maybe_unused]] ssize_t n = write(master_, &c, 1);
    Drain(0.02);
  }
}

void PtySession::SendAtOnce(const std::string& keys) {
  [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
  Drain(0.02);
}

size_t PtySession::Unread() const {
  // The count is asked on the program's side of the terminal, since the master side would count
  // output instead. O_NOCTTY keeps it from becoming the test's controlling terminal.
  int fd = open(ptsname(master_), O_RDWR | O_NOCTTY);
  if (fd < 0) return 0;
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0) count = 0;
  close(fd);
  return static_cast<size_t>(count);
}

bool PtySession::WaitUntilWritingTheScreen(double seconds) const {
  // The system call a process sleeps in, with its arguments: the number, then the fd.
  std::string writing = std::to_string(SYS_write) + " 0x1 ";
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Only a match at the very start counts. The space ending `writing` keeps descriptor 0x1 from
    // matching 0x10 and the like.
    if (ReadFile("/proc/" + std::to_string(pid_) + "/syscall").rfind(writing, 0) == 0) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    usleep(1000);
  }
}

// Only the first poll waits, up to `seconds`; after a chunk the wait drops to 0, so the loop takes
// what is already there and returns. On Linux the read fails once the program has closed its side,
// which also ends the loop.
void PtySession::Drain(double seconds) {
  pollfd pfd{master_, POLLIN, 0};
  int waitMs = static_cast<int>(seconds * 1000);
  while (poll(&pfd, 1, waitMs) > 0) {
    char chunk[4096];
    ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return;
    screen_.append(chunk, static_cast<size_t>(n));
    waitMs = 0;
  }
}

bool PtySession::WaitFor(const std::string& text, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Searching the gathered text finds a match split over two reads. Since `seen_` moves past
    // each match, waiting for the same text again needs a new appearance.
    size_t at = screen_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > until) return false;
    Drain(0.05);
  }
}

bool PtySession::WaitForTail(const std::string& text, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    Drain(0.1);
    if (screen_.size() >= text.size() &&
        screen_.compare(screen_.size() - text.size(), text.size(), text) == 0) {
      // The text may be passing by in the middle of a longer output, so it counts only if another
      // 0.1 s brings nothing. Everything read is then marked as seen.
      size_t before = screen_.size();
      Drain(0.1);
      if (screen_.size() == before) {
        seen_ = screen_.size();
        return true;
      }
    }
    if (std::chrono::steady_clock::now() > until) return false;
  }
}

void PtySession::Signal(int sig) {
  kill(pid_, sig);
}

void PtySession::Resize(unsigned short rows, unsigned short columns) {
  winsize size{rows, columns, 0, 0};
  ioctl(master_, TIOCSWINSZ, &size);  // the terminal sends the program SIGWINCH
}

// The terminal is drained while waiting, because a program blocked on a full terminal would never
// end. A timeout leaves `status_` negative, so the destructor still kills the program; after
// success, later calls return the stored status.
int PtySession::Wait(double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (status_ < 0) {
    int raw = 0;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = DecodeStatus(raw);
      break;
    }
    if (std::chrono::steady_clock::now() > until) return -1;
    Drain(0.02);
  }
  Drain(0.05);
  return status_;
}

unsigned PtySession::LocalFlags() const {
  termios t{};
  tcgetattr(master_, &t);
  return t.c_lflag;
}

void PtySession::SetLocalFlags(unsigned flags) {
  termios t{};
  // The settings are read first so that only the local flags change.
  tcgetattr(master_, &t);
  t.c_lflag = flags;
  tcsetattr(master_, TCSANOW, &t);
}

void SetSceneType(POVFile& file, const std::string& type) {
  // "POV 3.7" becomes format "POV" at level "3.7"; other types keep their name and get level
  // "1.0".
  bool modern = type == "POV 3.7";
  file.FileFormat = modern ? "POV" : type;
  file.PovLevel = modern ? "3.7" : "1.0";
}

StateFixture::StateFixture() {
  // The globals must point at this fixture's records before InitState is called.
  pd = &data;
  pf = &file;
  InitState();
}

StateFixture::~StateFixture() {
  // The console goes before the descriptors it was built on are closed, and the globals are
  // cleared so that none points into a dead fixture.
  console_.reset();
  con = nullptr;
  if (inFd_ >= 0) close(inFd_);
  if (outFd_ >= 0) close(outFd_);
  pd = nullptr;
  pf = nullptr;
}

void StateFixture::UseInput(const std::string& input) {
  WriteFile(dir_.File("input"), input);
  inFd_ = open(dir_.File("input").c_str(), O_RDONLY);
  outFd_ = open(dir_.File("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  console_ = std::make_unique<Console>(inFd_, outFd_);
  // `console_` owns the console and `con` only borrows it; Screen needs this to have run, as it
  // uses `con` directly.
  con = console_.get();
}

std::string StateFixture::Screen() {
  con->Flush();
  return ReadFile(dir_.File("screen"));
}

void StateFixture::OpenScene(const std::string& format) {
  // The type and the name are set first because OpenSceneFile takes no arguments.
  SetSceneType(file, format);
  file.FileName = ScenePath();
  OpenSceneFile();
  odAInc();
}

std::string StateFixture::Scene() {
  file.out.Flush();
  return ReadFile(ScenePath());
}

bool PtySession::OpenSceneNamePrompt() {
  if (!WaitFor("NONE (union)")) return false;
  Send("ff");
  return WaitFor("Enter Scene Filename ");
}

bool PtySession::OpenCoordinateFilePrompt(char constructKey) {
  // The q leaves the File menu, the c opens the Construct menu and the last key picks the
  // construction.
  Send(std::string("qc") + constructKey);
  return WaitFor("Enter Coordinate File Name ");
}

bool PtySession::OpenSceneWithObject(const std::string& scene, const std::string& name,
                                     char typeKey) {
  static const std::map<char, std::string> kTypes = {
      {'u', "union"}, {'i', "intersection"}, {'d', "difference"}};
  if (!OpenSceneNamePrompt()) return false;
  // For scene "s.pov", name "T" and key 'u' this types "s.pov", Return, "oT", Return, "u", and
  // then waits for "T (union)". A key outside `kTypes` makes `at` throw.
  Send(scene + "\ro" + name + "\r" + typeKey);
  return WaitFor(name + " (" + kTypes.at(typeKey) + ")");
}
