// Files a run writes from their start: the previous one is kept as NAME~, and the file is
// locked while it is open so two runs never write one file.
#pragma once

#include <string>

struct KeptOpen {
  int fd = -1;                // the file, open for writing, or -1
  bool keptPrevious = false;  // an earlier non-empty file was renamed to NAME~
  bool inUse = false;         // another run holds the file open
  int error = 0;              // why it could not be opened (an errno value), else 0
};

// Opens `path` for writing from its start. A regular file is locked (flock, exclusive)
// before anything of it is touched; an existing non-empty one is then renamed to `path`~,
// replacing an older backup, and `path` is created afresh. Other files (a device, a pipe)
// are opened as they are. `keepTrying` is asked whether to try again after an interrupted
// open (a pipe waits for its reader); nullptr gives up at once.
KeptOpen OpenKeepingPrevious(const std::string& path, bool (*keepTrying)() = nullptr);

// A leading "~/" replaced by the home folder, as a shell would.
std::string ExpandHome(const std::string& name);
