// The program entry: the state records, the main menu and the exit sequence.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "app/keepfile.h"
#include "app/ondrel.h"
#include "app/options.h"
#include "app/screen.h"
#include "console/console.h"
#include "odlib/odlib.h"

namespace {
void FlushScene() {
  if (pf->out.IsOpen()) pf->out.Flush();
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
  switch (signal) {
    case 0:
      return "end of input";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
  }
  return "signal " + std::to_string(signal);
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
  std::string finished;  // the line that says which scene file a cut-short run finished
  {
    Console console(0, 1);
    con = &console;
    console.SetIdleHook(FlushScene);
    try {
      MainMenu();
    } catch (const InputEnded& ended) {
      if (ended.signal != 0) status = 128 + ended.signal;
      if (pf->FileStat == "ON")
        finished = "ondrel: " + pf->FileName + " finished after " + EndCause(ended.signal) + "\n";
    } catch (const std::bad_alloc&) {
      // A typed word without end, say; what was unwound is freed, so the scene file can
      // still be finished.
      outOfMemory = true;
      status = 1;
    }
    std::string scene = pf->FileStat == "ON" ? pf->FileName : "";
    if (FinishScene(&reason)) {
      SayWhatWasWritten(console, scene);
    } else {
      if (status == 0) status = 1;
      finished.clear();
    }
    // The screen's last line has no line end: what follows starts a line of its own.
    if (console.OutputIsTerminal() && !console.AtLineStart()) console.Write("\n");
    con = nullptr;
  }  // the terminal is restored here
  std::fflush(stdout);
  std::fputs(finished.c_str(), stderr);
  if (outOfMemory) std::fprintf(stderr, "Error: Out of memory\n");
  if (!reason.empty())
    std::fprintf(stderr, "Error: Scene File could not be written: %s\n", reason.c_str());
  return status;
}
