// odSFile: creates the scene file named by FileName.
#include "odlib/keepfile.h"
#include "odlib/odlib.h"

int odSFile() {
  if (pf->FileStat != "OFF" || pf->ObjStat != "OFF") return 1;
  if (!pf->out.Open(ExpandHome(pf->FileName))) return 1;
  pf->FileStat = "ON";
  pf->Extent = SceneExtent{};
  return 0;
}
