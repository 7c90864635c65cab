// The scene as it stands, written through the scene writers into a copy.
#include "preview/scene_copy.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "odlib/keepfile.h"
#include "odlib/odlib.h"

namespace {

// Points the writers at a copy of the two state records while it lives.
class WritersOnCopy {
 public:
  WritersOnCopy(POVFile* file, POVData* data) : file_(pf), data_(pd) {
    pf = file;
    pd = data;
  }
  ~WritersOnCopy() {
    pf = file_;
    pd = data_;
  }
  WritersOnCopy(const WritersOnCopy&) = delete;
  WritersOnCopy& operator=(const WritersOnCopy&) = delete;

 private:
  POVFile* file_;
  POVData* data_;
};

// The fields of the scene's state that its end reads; the file is not among them.
void CopyState(const POVFile& from, POVFile* to) {
  to->FileStat = from.FileStat;
  to->FileName = from.FileName;
  to->ObjStat = from.ObjStat;
  to->Object = from.Object;
  to->CsgType = from.CsgType;
  to->CapCyl = from.CapCyl;
  to->FileFormat = from.FileFormat;
  to->PovLevel = from.PovLevel;
  to->CsgPending = from.CsgPending;
  to->Members = from.Members;
  to->Extent = from.Extent;
}

bool ReadWhole(const std::string& path, std::string* text, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in) {
    *err = std::strerror(errno);
    return false;
  }
  *text = bytes.str();
  return true;
}

}  // namespace

bool WriteSceneAsItStands(POVFile& scene, const std::string& path, bool (*finish)(std::string* err),
                          std::string* err) {
  scene.out.Flush();
  std::string written;
  if (!ReadWhole(ExpandHome(scene.FileName), &written, err)) return false;
  POVFile copy;
  CopyState(scene, &copy);
  if (!copy.out.Open(path)) {
    *err = std::strerror(copy.out.LastOpen().error);
    return false;
  }
  copy.out.Put(written);
  if (scene.out.Holding()) {
    copy.out.Hold(scene.out.IfLetGo());
    copy.out.Put(scene.out.HeldText());
  }
  POVData data = *pd;
  WritersOnCopy writers(&copy, &data);
  try {
    return finish(err);
  } catch (const SceneWriteFailed& failed) {
    *err = failed.reason;
    return false;
  }
}
