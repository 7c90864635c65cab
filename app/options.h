// The command line: the options a run may be given and what they ask for.
#pragma once

#include <string>

// What the command line asked for. With no options every field keeps its default, and the
// run is the plain interactive program.
struct Options {
  bool help = false;
  bool version = false;
  std::string pov = "1.0";  // the language of POV scene files: "1.0" or "3.7"
  std::string journal;      // the session file the run writes of itself, or empty
  bool preview = false;     // the main menu's View choice renders the scene as it stands
};

// Reads argv into `opts`. Returns false, with the reason in `err`, for an unknown option, a
// missing or bad value, or a stray argument.
bool ParseOptions(int argc, char** argv, Options* opts, std::string* err);
// The text `--help` prints.
std::string UsageText();
