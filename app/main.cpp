// The program entry: the state records, the main menu and the exit sequence.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "app/ondrel.h"
#include "app/options.h"
#include "app/screen.h"
#include "console/console.h"
#include "console/journal.h"
#include "odlib/odlib.h"

namespace {
void FlushScene() {
  if (pf->out.IsOpen()) pf->out.Flush();
}

// The journal's first lines: where the run was made and how to replay it, since the scene
// and coordinate files it names are found from there.
std::string JournalHeader(const Options& opts) {
  std::string dir = std::filesystem::current_path().string();
  std::string options = opts.pov != "1.0" ? " --pov " + opts.pov : "";
  return "# Ondrel " + std::string(kVersion) + " journal of a run in " + dir + "\n" +
         "# Replay it there with: ondrel" + options + " < " + opts.journal + "\n";
}

std::string SignalName(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

// On a terminal the shell's prompt comes on a fresh line, after a word on what was written.
void SayWhatWasWritten(Console& console, const std::string& scene) {
  if (!console.OutputIsTerminal()) return;
  unsigned long long bytes = 0;
  struct stat info {};
  if (!scene.empty() && stat(scene.c_str(), &info) == 0)
    bytes = static_cast<unsigned long long>(info.st_size);
  if (!console.AtLineStart()) console.Write("\n");
  console.Write(ExitLine(scene, bytes) + "\n");
}
}  // namespace

int main(int argc, char** argv) {
  Options opts;
  std::string optErr;
  if (!ParseOptions(argc, argv, &opts, &optErr)) {
    std::fprintf(stderr, "ondrel: %s\n%s", optErr.c_str(), UsageText().c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("ondrel %s\n", kVersion);
    return 0;
  }
  Journal runJournal;
  if (!opts.journal.empty()) {
    std::string err;
    int fd = open(opts.journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) err = std::strerror(errno);
    if (fd < 0 || !runJournal.Start(fd, opts.journal, JournalHeader(opts), &err)) {
      std::fprintf(stderr, "ondrel: journal %s could not be created: %s\n", opts.journal.c_str(),
                   err.c_str());
      return 1;
    }
    journal = &runJournal;
  }
  InstallSignalHandlers();
  POVData data{};
  POVFile file;
  pd = &data;
  pf = &file;
  InitState();
  pf->PovLevel = opts.pov;

  int status = 0;
  bool outOfMemory = false;
  std::string reason;
  {
    Console console(0, 1);
    con = &console;
    console.SetIdleHook(FlushScene);
    try {
      MainMenu();
    } catch (const InputEnded& ended) {
      if (ended.signal != 0) status = 128 + ended.signal;
      if (journal) journal->EndRun(ended.signal != 0 ? SignalName(ended.signal) : "end of input");
    } catch (const std::bad_alloc&) {
      // A typed word without end, say; what was unwound is freed, so the scene file can
      // still be finished.
      outOfMemory = true;
      status = 1;
      if (journal) journal->EndRun("lack of memory");
    }
    std::string scene = pf->FileStat == "ON" ? pf->FileName : "";
    if (FinishScene(&reason)) {
      SayWhatWasWritten(console, scene);
    } else if (status == 0) {
      status = 1;
    }
    con = nullptr;
  }  // the terminal is restored here
  if (outOfMemory) std::fprintf(stderr, "Error: Out of memory\n");
  if (!reason.empty())
    std::fprintf(stderr, "Error: Scene File could not be written: %s\n", reason.c_str());
  if (journal && journal->WriteError() != 0) {
    std::fprintf(stderr, "ondrel: journal %s could not be written: %s\n", opts.journal.c_str(),
                 std::strerror(journal->WriteError()));
    if (status == 0) status = 1;
  }
  journal = nullptr;
  return status;
}
