// POV-Ray started for a picture: an argument vector and no shell, its output kept in a file,
// ended by its process id when the user stops it or the run is told to end.
#pragma once

#include <string>
#include <vector>

// The include files of POV-Ray's own, where the Debian package puts them.
inline constexpr const char* kPovrayIncludeFolder = "/usr/share/povray-3.7/include";

// The povray program on PATH, or "".
std::string FindPovray();

struct PovrayJob {
  std::string povray;  // the program
  std::string folder;  // where it runs and writes
  std::string scene;   // the scene file's name in `folder`
  std::string png;     // the picture's name in `folder`
  int width = 640;
  int height = 480;
  bool firstLanguage = false;          // a POV 1.0 file: read in POV-Ray's 1.0 mode
  std::vector<std::string> libraries;  // folders the scene's include files are looked up in
};

// The command line of the job, the program first.
std::vector<std::string> PovrayArguments(const PovrayJob& job);

enum class RenderEnd { Rendered, Failed, Stopped };

struct RenderResult {
  RenderEnd end = RenderEnd::Failed;
  std::string log;  // everything POV-Ray printed
};

// Runs the job to its end. `waiting` is called every few milliseconds with the seconds since
// the start: true stops POV-Ray; what it throws (a signal that ends the run) ends POV-Ray first
// and goes on.
RenderResult RunPovray(const PovrayJob& job, bool (*waiting)(double seconds));

// The lines of `log` that tell why POV-Ray failed: its "Parse Error" line and up to four
// before it, or, without one, its last five lines.
std::string PovrayErrorLines(const std::string& log);
