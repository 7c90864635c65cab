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

}  // namespace

KeptOpen OpenKeepingPrevious(const std::string& path, bool (*keepTrying)()) {
  // Opened without emptying it: nothing of it may change before the lock is held.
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
  if (info.st_size == 0) {
    result.fd = fd;
    return result;
  }
  if (std::rename(path.c_str(), (path + "~").c_str()) != 0) return Failed(fd, errno);
  // The new file is locked before the old one is let go, so a second run that waited on
  // the old lock cannot slip in between.
  int fresh = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL, keepTrying);
  if (fresh < 0 && errno == EEXIST) {
    close(fd);
    result.inUse = true;  // another run has created it in between
    return result;
  }
  if (fresh < 0) return Failed(fd, errno);
  if (LockedElsewhere(fresh, &error)) {
    close(fresh);
    close(fd);
    if (error != EWOULDBLOCK) return Failed(-1, error);
    result.inUse = true;
    return result;
  }
  close(fd);
  result.fd = fresh;
  result.keptPrevious = true;
  return result;
}

std::string ExpandHome(const std::string& name) {
  if (name.rfind("~/", 0) != 0) return name;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return name;
  return home + name.substr(1);
}
