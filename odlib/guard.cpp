// The readiness of the forms and constructions, as the reason they may not write now: the
// forms and constructions show it under their heading box.
#include "odlib/odlib.h"

std::string WhyUnwritten(const std::string& reason) {
  return "Scene File could not be written: " + reason;
}

std::string WhyFailedScene() {
  return pf->FileStat == "ERROR" ? WhyUnwritten(pf->out.Error()) : "";
}

std::string WhyNotReady() {
  if (pf->FileStat == "ERROR") return WhyFailedScene();
  if (pf->FileStat == "OFF") return "Scene File has not been opened";
  if (pf->ObjStat == "OFF") return "Object has not been started";
  return "";
}
