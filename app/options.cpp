// The command line, parsed by getopt_long from one table of the options.
#include "app/options.h"

#include <getopt.h>

#include <vector>

#include "app/ondrel.h"

namespace {

// One row serves both sides: ParseOptions builds getopt_long's table from name and hasArg and then
// calls apply, while UsageText prints name, argName and help, so a new row is accepted and
// documented at once.
struct OptionRow {
  const char* name;
  int hasArg;  // no_argument or required_argument
  const char* argName;
  // UsageText sets just the first line in its column, so a continuation line must bring its own 20
  // blanks.
  const char* help;
  // Stores the option in `opts`; false, with the reason in `err`, when its value is bad.
  bool (*apply)(const char* value, Options* opts, std::string* err);
};

// The options `--help` lists. Each one stands in the manual page too (doc/ondrel.1.in,
// SYNOPSIS and OPTIONS): a test reads --help and fails until a new option is written there.
const OptionRow kOptions[] = {
    {"help", no_argument, nullptr, "print this text and exit",
     [](const char*, Options* o, std::string*) { return o->help = true; }},
    {"version", no_argument, nullptr, "print the program's version and exit",
     [](const char*, Options* o, std::string*) { return o->version = true; }},
    {"pov", required_argument, "VERSION",
     "write POV scene files in POV-Ray's language VERSION: 1.0 (the default, for\n"
     "                    POV-Ray 1.0 and +MV1.0) or 3.7 (for POV-Ray 3.7 and 3.8)",
     [](const char* v, Options* o, std::string* err) {
       std::string level = v;
       if (level != "1.0" && level != "3.7") {
         *err = "--pov takes 1.0 or 3.7";
         if (!level.empty()) *err += ", not " + level;
         return false;
       }
       o->pov = level;
       return true;
     }},
    {"journal", required_argument, "FILE",
     "write FILE as the run goes: a session file of every key and entry, with a\n"
     "                    comment line before each action; ondrel < FILE replays the run",
     [](const char* v, Options* o, std::string* err) {
       // An empty name, as in --journal=, is refused because main reads an empty journal field as
       // no journal wanted.
       o->journal = v;
       if (o->journal.empty()) *err = "--journal needs a file name";
       return !o->journal.empty();
     }},
    {"preview", no_argument, nullptr,
     "add (V)iew to the main menu: POV-Ray renders the scene as it stands, the\n"
     "                    picture is drawn in the terminal and kept as NAME.preview.png",
     [](const char*, Options* o, std::string*) { return o->preview = true; }},
};

}  // namespace

bool ParseOptions(int argc, char** argv, Options* opts, std::string* err) {
  // Each option returns kFirstRow plus its row; one given without its value leaves that in
  // optopt, and its row says what the value is, as for an empty value.
  constexpr int kFirstRow = 0x100;
  std::vector<option> longOpts;
  for (const OptionRow& row : kOptions) {
    longOpts.push_back(
        {row.name, row.hasArg, nullptr, kFirstRow + static_cast<int>(&row - kOptions)});
  }
  longOpts.push_back({nullptr, 0, nullptr, 0});
  optind = 1;
  opterr = 0;  // the caller reports the error with the usage
  for (;;) {
    int c = getopt_long(argc, argv, ":", longOpts.data(), nullptr);
    if (c == -1) break;
    if (c == ':' && optopt >= kFirstRow) return kOptions[optopt - kFirstRow].apply("", opts, err);
    if (c < kFirstRow) {
      *err = std::string("unknown option ") + argv[optind - 1];
      return false;
    }
    if (!kOptions[c - kFirstRow].apply(optarg, opts, err)) return false;
  }
  if (optind < argc) {
    *err = std::string("unexpected argument ") + argv[optind];
    return false;
  }
  return true;
}

std::string UsageText() {
  std::string text =
      "Usage: ondrel [OPTION]...\n"
      "       ondrel [OPTION]... < SESSION\n"
      "\n"
      "Ondrel writes scene files for the POV-Ray and DKBTrace ray tracers from menus and\n"
      "typed coordinates. Run on a terminal, it shows its menus; with standard input a\n"
      "session file, it takes its keys and entries from the file, one key or entry per line\n"
      "(an empty line is the Enter key, a line that begins with # a comment).\n"
      "\n"
      "Options:\n";
  for (const OptionRow& row : kOptions) {
    std::string left = std::string("  --") + row.name;
    if (row.argName != nullptr) left += std::string(" ") + row.argName;
    if (left.size() < 20)
      left.resize(20, ' ');
    else
      left += "  ";
    text += left + row.help + "\n";
  }
  text +=
      "\n"
      "Keys on a terminal:\n"
      "  Escape or Ctrl-G  leave the form being filled in; nothing of it is written\n"
      "  Left, Right, Home, End, Delete, Backspace, Ctrl-U, Ctrl-W\n"
      "                    edit the entry being typed\n"
      "  Ctrl-Left, Ctrl-Right, Alt-B, Alt-F\n"
      "                    move the cursor by a word\n"
      "  Up, Down          fetch back an entry typed before in this run\n"
      "  Ctrl-C            finish the scene file and end the run\n";
  return text;
}
