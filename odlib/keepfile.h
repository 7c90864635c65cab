// Files a run writes from their start: the previous one is kept as NAME~, and the file is
// locked while it is open so two runs never write one file.
#pragma once

#include <string>

struct KeptOpen {
  int fd = -1;                // the file, open for writing, or -1
  bool keptPrevious = false;  // an earlier non-empty file was renamed to keep it
  // Where it was kept: `target` (empty when the name is the file itself, not a link to it)
  // followed by `suffix`, "~" for the file from before the run, "~2", "~3", ... for the
  // ones this run wrote before under the same name.
  std::string target;
  std::string suffix;
  bool inUse = false;  // another run holds the file open
  int error = 0;       // why it could not be opened (an errno value), else 0
};

// Opens `path` for writing from its start. A symbolic link is followed, and what follows
// applies to the file it leads to, the link staying as it is. A regular file is locked
// (flock, exclusive) before anything of it is touched; an existing non-empty one is then
// renamed to `path`~ (replacing an older backup) or, when this run has opened the name
// before, to `path`~2, `path`~3, ..., and `path` is created afresh. Other files (a device, a
// pipe, a terminal) are opened as they are: never renamed, replaced or emptied. `keepTrying`
// is asked whether to try again after an interrupted open (a pipe waits for its reader);
// nullptr gives up at once.
KeptOpen OpenKeepingPrevious(const std::string& path, bool (*keepTrying)() = nullptr);

// The name the previous file of `name` (as the user gave it) was kept under.
std::string KeptName(const KeptOpen& kept, const std::string& name);

// A leading "~/" replaced by the home folder, as a shell would.
std::string ExpandHome(const std::string& name);
