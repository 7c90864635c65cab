// POV-Ray as a child process.
#include "preview/povray_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string FindPovray() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = (dir.empty() ? "." : dir) + "/povray";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> PovrayArguments(const PovrayJob& job) {
  // -D: no display; -V: no progress lines; -A and +Q4: a quick picture with its shadows.
  std::vector<std::string> args = {job.povray};
  if (job.firstLanguage) args.push_back("+MV1.0");
  args.push_back("+I" + job.scene);
  args.push_back("+O" + job.png);
  for (const std::string& dir : job.libraries) args.push_back("+L" + dir);
  args.insert(args.end(), {"+FN", "+W" + std::to_string(job.width),
                           "+H" + std::to_string(job.height), "+Q4", "-A", "-D", "-V"});
  return args;
}

namespace {

// The child ends with this object: a POV-Ray still running is killed, with its process group,
// and waited for.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // True once it has ended, with its wait status in `status`.
  bool Ended(int* status) {
    pid_t got = waitpid(pid_, status, WNOHANG);
    if (got != pid_) return false;
    pid_ = -1;
    return true;
  }

 private:
  pid_t pid_;
};

std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

RenderResult RunPovray(const PovrayJob& job, bool (*waiting)(double seconds)) {
  RenderResult result;
  std::vector<std::string> args = PovrayArguments(job);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string logPath = job.folder + "/povray.log";
  // Everything the child needs is made before the fork: after it, only calls that are safe
  // in a copy of a process with threads.
  int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log < 0 || none < 0) {
    if (log >= 0) close(log);
    if (none >= 0) close(none);
    result.log = "the log file could not be made in " + job.folder + "\n";
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Its own process group: the terminal's Ctrl-C goes to the program, which ends it.
    setpgid(0, 0);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    if (chdir(job.folder.c_str()) != 0) _exit(127);
    dup2(none, 0);
    dup2(log, 1);
    dup2(log, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(log);
  close(none);
  if (pid < 0) {
    result.log = "povray could not be started\n";
    return result;
  }
  setpgid(pid, pid);
  Child child(pid);
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (!child.Ended(&status)) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waiting(seconds)) {
      result.end = RenderEnd::Stopped;
      return result;  // the child is killed on the way out
    }
  }
  result.log = ReadLog(logPath);
  bool parsed = result.log.find("Parse Error") == std::string::npos;
  result.end = WIFEXITED(status) && WEXITSTATUS(status) == 0 && parsed ? RenderEnd::Rendered
                                                                       : RenderEnd::Failed;
  return result;
}

std::string PovrayErrorLines(const std::string& log) {
  std::vector<std::string> lines;
  std::stringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t end = lines.size();
  bool found = false;
  for (size_t i = 0; i < lines.size() && !found; ++i) {
    found = lines[i].find("Parse Error") != std::string::npos;
    if (found) end = i + 1;
  }
  while (!found && end > 0 && lines[end - 1].empty()) --end;
  size_t begin = end > 5 ? end - 5 : 0;
  std::string text;
  for (size_t i = begin; i < end; ++i) text += lines[i] + "\n";
  return text;
}
