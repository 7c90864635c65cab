// The preview's folder of its own.
#include "preview/workdir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
std::string folder;
}

std::string PreviewFolder(std::string* err) {
  // Once made, the same folder is returned until RemovePreviewFolder clears the name.
  if (!folder.empty()) return folder;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ondrel-preview-XXXXXX";
  // mkdtemp writes the real name over the six X's, so it needs a writable buffer with its own end
  // byte.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    *err = std::strerror(errno);
    return "";
  }
  folder = name.data();
  return folder;
}

std::string RenderFolder(std::string* err) {
  std::string top = PreviewFolder(err);
  if (top.empty()) return "";
  // create_directory returns false for a folder that is already there, so the last picture's must
  // go first.
  RemoveRenderFolder();
  std::string render = top + "/render";
  std::error_code ec;
  if (!std::filesystem::create_directory(render, ec)) {
    *err = ec.message();
    return "";
  }
  return render;
}

void RemoveRenderFolder() {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder + "/render", ec);
}

void RemovePreviewFolder() {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  // Clearing the name lets a later PreviewFolder make a new folder.
  folder.clear();
}
