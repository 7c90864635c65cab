// The twin scene file of a DKB scene.
#include "preview/twin_file.h"

#include <filesystem>
#include <system_error>

#include "odlib/twin.h"
#include "preview/workdir.h"

namespace {
bool enabled = false;
POVFile twin;
}  // namespace

void EnablePreview() {
  enabled = true;
  SceneExtent::everyPoint = true;
}

void StartTwin() {
  // Dropping the last scene's twin first means that each early return below leaves OpenTwin with
  // nullptr.
  SetTwin(nullptr);
  if (!enabled || pf->FileStat != "ON" || SceneLang() != Lang::DKB) return;
  std::string err;
  std::string folder = PreviewFolder(&err);
  if (folder.empty()) return;
  std::string name = folder + "/twin.pov";
  std::error_code ec;
  std::filesystem::remove(name, ec);
  // A failed Open returns before SetTwin, so the scene simply has no twin.
  if (!twin.out.Open(name)) return;
  twin.FileName = name;
  twin.FileStat = "ON";
  twin.ObjStat = "OFF";
  twin.Object = "NONE";
  twin.FileFormat = "POV";
  twin.PovLevel = "3.7";
  twin.Extent = SceneExtent{};
  SetTwin(&twin);
}

POVFile* OpenTwin() {
  POVFile* open = Twin();
  // A twin that is still set but whose FileStat is no longer "ON" counts as none.
  return open != nullptr && open->FileStat == "ON" ? open : nullptr;
}
