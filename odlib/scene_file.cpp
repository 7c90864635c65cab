// The scene file stream: one large buffer over a file descriptor, with its errors kept.
#include "odlib/scene_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"

SceneFile::~SceneFile() {
  std::string ignored;
  Close(&ignored);
}

bool SceneFile::Open(const std::string& name) {
  std::string ignored;
  Close(&ignored);
  // A pipe's open waits for its reader until the run is asked to end.
  opened_ = OpenKeepingPrevious(name, [] { return PendingSignal() == 0; });
  if (opened_.fd < 0) return false;
  fd_ = opened_.fd;
  errno_ = 0;
  buf_.clear();
  hold_ = kNoHold;
  buf_.reserve(kFlushAt + (64 << 10));
  return true;
}

bool SceneFile::IsSameFile(int fd) const {
  struct stat mine {
  }, other{};
  if (fd_ < 0 || fstat(fd_, &mine) != 0 || fstat(fd, &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void SceneFile::Hold(std::string_view ifLetGo) {
  hold_ = buf_.size();
  ifLetGo_ = ifLetGo;
}

void SceneFile::EndHold(std::string_view text) {
  if (!Holding()) return;
  buf_.insert(hold_, text);
  hold_ = kNoHold;
}

bool SceneFile::Flush() {
  bool whole = errno_ == 0;
  if (!WriteOut() && whole && errno_ != 0) throw SceneWriteFailed{Error()};
  return errno_ == 0;
}

std::string SceneFile::Error() const {
  return errno_ == 0 ? "" : std::strerror(errno_);
}

bool SceneFile::WriteOut() {
  if (fd_ < 0) {
    buf_.clear();
    hold_ = kNoHold;
    return false;
  }
  if (Holding() && buf_.size() - hold_ > kHoldLimit) EndHold(ifLetGo_);
  size_t upTo = Holding() ? hold_ : buf_.size();
  bool whole = WriteOut(std::string_view(buf_).substr(0, upTo));
  buf_.erase(0, upTo);
  if (Holding()) hold_ = 0;
  return whole;
}

bool SceneFile::WriteOut(std::string_view rest) {
  while (!rest.empty() && errno_ == 0) {
    // Once the run is asked to end, a pipe that takes no more must not hold it: the write
    // then fails instead of waiting (a regular file never waits).
    if (PendingSignal() != 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    ssize_t n = write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) errno_ = errno;
    if (n == 0) errno_ = EIO;
    if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
  }
  return errno_ == 0;
}

bool SceneFile::Close(std::string* err) {
  if (fd_ < 0) return true;
  EndHold(ifLetGo_);
  WriteOut();
  if (close(fd_) != 0 && errno_ == 0 && errno != EINTR) errno_ = errno;
  fd_ = -1;
  if (errno_ == 0) return true;
  *err = std::strerror(errno_);
  return false;
}
