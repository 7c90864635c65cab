// Files a run writes from their start: the previous one is kept as NAME~, and the file is
// locked while it is open so two runs never write one file.
#include "odlib/keepfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

int OpenRetrying(const std::string& path, int flags, bool (*keepTrying)()) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR && keepTrying != nullptr && keepTrying());
  return fd;
}

KeptOpen Failed(int fd, int error) {
  if (fd >= 0) close(fd);
  KeptOpen result;
  result.error = error;
  return result;
}

bool LockedElsewhere(int fd, int* error) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    *error = errno;
    return true;
  }
  return false;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The full name, without links, of the file `info` that `path` leads to; empty when no name
// leads to it (a file deleted since it was opened, say).
std::string FullName(const std::string& path, const struct stat& info) {
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  if (!real) return "";
  struct stat named {};
  if (stat(real.get(), &named) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino)
    return "";
  return real.get();
}

// How often this run has opened each file, by its full name: a name opened again keeps
// the file the run wrote before under a number of its own.
std::map<std::string, int>& OpensThisRun() {
  static std::map<std::string, int> opens;
  return opens;
}

// Keeps the non-empty `file`, open and locked as `fd`, under `result`'s suffix for its
// `opens`-th opening in this run, and creates `file` afresh, locked, in its place.
KeptOpen KeepAndCreateAfresh(int fd, const std::string& file, int& opens, bool (*keepTrying)(),
                             KeptOpen result) {
  // The file from before the run is kept as NAME~ however often the run opens the name.
  char suffix[16] = "~";
  if (opens > 0) std::snprintf(suffix, sizeof suffix, "~%d", opens + 1);
  result.suffix = suffix;
  if (std::rename(file.c_str(), (file + result.suffix).c_str()) != 0) return Failed(fd, errno);
  // The new file is locked before the old one is let go, so a second run that waited on
  // the old lock cannot slip in between.
  int fresh = OpenRetrying(file, O_WRONLY | O_CREAT | O_EXCL, keepTrying);
  if (fresh < 0 && errno == EEXIST) {
    close(fd);
    result.inUse = true;  // another run has created it in between
    return result;
  }
  if (fresh < 0) return Failed(fd, errno);
  int error = 0;
  if (LockedElsewhere(fresh, &error)) {
    close(fresh);
    close(fd);
    if (error != EWOULDBLOCK) return Failed(-1, error);
    result.inUse = true;
    return result;
  }
  close(fd);
  ++opens;
  result.fd = fresh;
  result.keptPrevious = true;
  return result;
}

}  // namespace

KeptOpen OpenKeepingPrevious(const std::string& path, bool (*keepTrying)()) {
  // Opened without emptying it, through any link: nothing of it may change before the lock
  // is held, and a file that is no regular file is written as it is.
  int fd = OpenRetrying(path, O_WRONLY | O_CREAT, keepTrying);
  if (fd < 0) return Failed(-1, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) return Failed(fd, errno);
  KeptOpen result;
  if (!S_ISREG(info.st_mode)) {
    result.fd = fd;
    return result;
  }
  int error = 0;
  if (LockedElsewhere(fd, &error)) {
    if (error != EWOULDBLOCK) return Failed(fd, error);
    close(fd);
    result.inUse = true;
    return result;
  }
  std::string full = FullName(path, info);
  int& opens = OpensThisRun()[full.empty() ? path : full];
  if (info.st_size == 0) {
    ++opens;
    result.fd = fd;
    return result;
  }
  // A link's file is renamed, not the link, which then leads to the fresh file.
  if (IsLink(path)) {
    if (full.empty()) {
      // Its file has no name to be kept under (it was deleted, say): written over.
      if (ftruncate(fd, 0) != 0) return Failed(fd, errno);
      result.fd = fd;
      return result;
    }
    result.target = full;
  }
  return KeepAndCreateAfresh(fd, result.target.empty() ? path : result.target, opens, keepTrying,
                             result);
}

std::string KeptName(const KeptOpen& kept, const std::string& name) {
  return (kept.target.empty() ? name : kept.target) + kept.suffix;
}

std::string ExpandHome(const std::string& name) {
  if (name.rfind("~/", 0) != 0) return name;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return name;
  return home + name.substr(1);
}
