// The program entry: the state records, the main menu and the exit sequence.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "app/ondrel.h"
#include "app/options.h"
#include "console/console.h"
#include "odlib/odlib.h"

namespace {
void FlushScene() {
  if (pf->out.IsOpen()) pf->out.Flush();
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
    if (!FinishScene(&reason)) {
      if (status == 0) status = 1;
      finished.clear();
    }
    con = nullptr;
  }  // the terminal is restored here
  // The screen's last line has no line end: what follows starts a line of its own.
  if ((outOfMemory || !reason.empty() || !finished.empty()) && isatty(STDOUT_FILENO))
    std::fputs("\n", stdout);
  std::fflush(stdout);
  std::fputs(finished.c_str(), stderr);
  if (outOfMemory) std::fprintf(stderr, "Error: Out of memory\n");
  if (!reason.empty())
    std::fprintf(stderr, "Error: Scene File could not be written: %s\n", reason.c_str());
  return status;
}
