// odSFile: creates the scene file named by FileName.
#include "console/console.h"
#include "odlib/keepfile.h"
#include "odlib/odlib.h"

int odSFile() {
  if (pf->FileStat != "OFF" || pf->ObjStat != "OFF") return 1;
  if (!pf->out.Open(ExpandHome(pf->FileName))) return 1;
  pf->FileStat = "ON";
  // What is typed for this file is refused where its renderer could not read it.
  SetTypedNumberBound(TooLargeFromLong(SceneLang()));
  pf->Extent = SceneExtent{};
  return 0;
}
