// odEFile: closes the scene file.
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {
// Closes the scene file and resets its state even when Close fails, which returns 2; a refused
// call returns 1 and leaves writeError as it was.
std::string writeError;
}

const std::string& odWriteError() {
  return writeError;
}

namespace {

int CloseFile() {
  if ((pf->FileStat != "ON" && pf->FileStat != "ERROR") || pf->ObjStat != "OFF") return 1;
  writeError.clear();
  bool whole = pf->out.Close(&writeError);
  pf->FileStat = "OFF";
  pf->FileName = "NONE";
  return whole ? 0 : 2;
}

}  // namespace

// The twin first: the scene file's write error is the one odWriteError tells.
int odEFile() {
  WriteInTwin([] { CloseFile(); });
  return CloseFile();
}
