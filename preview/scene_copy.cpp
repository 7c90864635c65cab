// The scene as it stands, written through the scene writers into a copy.
#include "preview/scene_copy.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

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
  to->Extent = from.Extent;
}

// Appends the file `from` to the file `to`, and removes it.
bool AppendAndRemove(const std::string& from, const std::string& to, std::string* err) {
  std::ifstream in(from, std::ios::binary);
  std::string end((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to, std::ios::binary | std::ios::app);
  out << end;  // an empty end too: streaming an empty file in would count as a failure
  out.close();
  std::error_code ec;
  std::filesystem::remove(from, ec);
  if (!in || !out) *err = "the copy of the scene could not be written";
  return in && out;
}

}  // namespace

// The bytes written so far are copied by the kernel; only the end is written here, into a
// file of its own, and appended.
bool WriteSceneAsItStands(POVFile& scene, const std::string& path, bool (*finish)(std::string* err),
                          std::string* err) {
  scene.out.Flush();
  std::error_code ec;
  std::filesystem::copy_file(ExpandHome(scene.FileName), path,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    *err = ec.message();
    return false;
  }
  std::string endPath = path + ".end";
  POVFile end;
  CopyState(scene, &end);
  if (!end.out.Open(endPath)) {
    *err = std::strerror(end.out.LastOpen().error);
    return false;
  }
  CarryObjectFrame(scene, &end);
  POVData data = *pd;
  bool finished = false;
  {
    WritersOnCopy writers(&end, &data);
    try {
      finished = finish(err);
    } catch (const SceneWriteFailed& failed) {
      *err = failed.reason;
    }
  }
  return finished && AppendAndRemove(endPath, path, err);
}
