// The twin scene file.
#include "odlib/twin.h"

namespace {
POVFile* twin = nullptr;
}

void SetTwin(POVFile* file) {
  twin = file;
}

POVFile* Twin() {
  return twin;
}

void WriteInTwin(const std::function<void()>& write) {
  if (twin == nullptr || pf == twin || SceneLang() != Lang::DKB) return;
  POVFile* scene = pf;
  // The names and switches the writers read are the scene's; the object's framing the twin's.
  twin->Object = scene->Object;
  twin->CsgType = scene->CsgType;
  twin->CapCyl = scene->CapCyl;
  POVData data = *pd;
  pf = twin;
  try {
    write();
  } catch (const SceneWriteFailed&) {
    std::string ignored;
    twin->out.Close(&ignored);
    twin->FileStat = "ERROR";
    twin = nullptr;
  }
  pf = scene;
  *pd = data;
}
