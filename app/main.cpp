// The program entry: the state records, the main menu and the exit sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "app/ondrel.h"
#include "app/options.h"
#include "console/console.h"
#include "console/journal.h"
#include "console/screen.h"
#include "odlib/keepfile.h"
#include "odlib/odlib.h"
#include "preview/twin_file.h"
#include "preview/workdir.h"

namespace {
void FlushScene() {
  if (pf->out.IsOpen()) pf->out.Flush();
}

// The journal's first lines: where the run was made and how to replay it, since the scene
// and coordinate files it names are found from there.
std::string JournalHeader(const Options& opts) {
  std::string dir = std::filesystem::current_path().string();
  std::string options = opts.pov != "1.0" ? " --pov " + opts.pov : "";
  if (opts.preview) options += " --preview";
  return "# Ondrel " + std::string(kVersion) + " journal of a run in " + dir + "\n" +
         "# Replay it there with: ondrel" + options + " < " + opts.journal + "\n";
}

// On a terminal the shell's prompt comes on a fresh line, after a word on what was written.
void SayWhatWasWritten(Console& console, const std::string& scene) {
  if (!console.OutputIsTerminal()) return;
  unsigned long long bytes = 0;
  struct stat info {};
  if (!scene.empty() && stat(ExpandHome(scene).c_str(), &info) == 0)
    bytes = static_cast<unsigned long long>(info.st_size);
  if (!console.AtLineStart()) console.Write("\n");
  console.Write(ExitLine(scene, bytes) + "\n");
}

// What ended a run that did not leave through the menus.
std::string EndCause(int signal) {
  if (signal == 0) return "end of input";
  const char* abbrev = sigabbrev_np(signal);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(signal);
}
// The answer of a run that stops at its command line (a fault in it, --help, --version),
// printed, and the run's exit status; -1 when the run goes on to the menus.
int AnswerCommandLine(int argc, char** argv, Options* opts) {
  std::string optErr;
  if (!ParseOptions(argc, argv, opts, &optErr)) {
    std::fprintf(stderr, "ondrel: %s\n%s", optErr.c_str(), UsageText().c_str());
    return 2;
  }
  if (opts->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (opts->version) {
    std::printf("ondrel %s\n", kVersion);
    return 0;
  }
  return -1;
}

// Opens the journal the options name, if any, into `runJournal` and makes it the run's: false,
// after saying why, when it cannot be.
bool StartJournal(const Options& opts, Journal& runJournal) {
  if (opts.journal.empty()) return true;
  // Kept and locked as a scene file is: no journal is lost, and no two runs write one.
  KeptOpen kept = OpenKeepingPrevious(opts.journal);
  if (kept.inUse) {
    std::fprintf(stderr, "ondrel: journal %s is open in another run\n", opts.journal.c_str());
    return false;
  }
  std::string err = kept.fd < 0 ? std::strerror(kept.error) : "";
  if (kept.fd < 0 || !runJournal.Start(kept.fd, JournalHeader(opts), &err)) {
    std::fprintf(stderr, "ondrel: journal %s could not be created: %s\n", opts.journal.c_str(),
                 err.c_str());
    return false;
  }
  journal = &runJournal;
  inputWatcher = &runJournal;
  if (kept.keptPrevious) NoteKeptPrevious(opts.journal, kept);
  return true;
}

// How the menus' run ended, for the lines printed once the terminal is restored.
struct RunEnd {
  int status = 0;
  bool outOfMemory = false;
  std::string reason;    // why the scene file could not be finished, or empty
  std::string finished;  // the line that says which scene file a cut-short run finished
};

// The main menu on the terminal, until it is left or the input ends, and the scene file
// finished.
RunEnd RunMenus(const Options& opts) {
  RunEnd end;
  Console console(0, 1);
  con = &console;
  console.SetIdleHook(FlushScene);
  try {
    if (opts.preview) EnablePreview();
    MainMenu(opts.preview);
  } catch (const InputEnded& ended) {
    if (ended.signal != 0) end.status = 128 + ended.signal;
    if (journal) journal->EndRun(EndCause(ended.signal));
    if (pf->FileStat == "ON")
      end.finished = "ondrel: " + pf->FileName + " finished after " + EndCause(ended.signal) + "\n";
  } catch (const std::bad_alloc&) {
    // A typed word without end, say; what was unwound is freed, so the scene file can
    // still be finished.
    end.outOfMemory = true;
    end.status = 1;
    if (journal) journal->EndRun("lack of memory");
  }
  std::string scene = pf->FileStat == "ON" ? pf->FileName : "";
  if (!FinishScene(&end.reason)) {
    if (end.status == 0) end.status = 1;
    end.finished.clear();
  } else {
    SayWhatWasWritten(console, scene);
  }
  con = nullptr;
  return end;  // the terminal is restored here
}

// The lines on standard error that tell how the run ended, after the screen's; the run's
// exit status.
int ReportEnd(const Options& opts, const RunEnd& end) {
  int status = end.status;
  // The screen's last line has no line end, unless it says what was written: the error
  // that follows starts a line of its own.
  if (!end.reason.empty() && isatty(STDOUT_FILENO)) std::fputs("\n", stdout);
  std::fflush(stdout);
  std::fputs(end.finished.c_str(), stderr);
  if (end.outOfMemory) std::fprintf(stderr, "Error: Out of memory\n");
  if (!end.reason.empty())
    std::fprintf(stderr, "Error: Scene File could not be written: %s\n", end.reason.c_str());
  if (journal && journal->WriteError() != 0) {
    std::fprintf(stderr, "ondrel: journal %s could not be written: %s\n", opts.journal.c_str(),
                 std::strerror(journal->WriteError()));
    if (status == 0) status = 1;
  }
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  Options opts;
  int answered = AnswerCommandLine(argc, argv, &opts);
  if (answered >= 0) return answered;
  Journal runJournal;
  if (!StartJournal(opts, runJournal)) return 1;
  InstallSignalHandlers();
  POVData data{};
  POVFile file;
  pd = &data;
  pf = &file;
  InitState();
  pf->PovLevel = opts.pov;
  RunEnd end = RunMenus(opts);
  RemovePreviewFolder();
  int status = ReportEnd(opts, end);
  journal = nullptr;
  inputWatcher = nullptr;
  return status;
}
