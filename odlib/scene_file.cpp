// The scene file stream: large buffers over a file descriptor, written out by a thread of
// their own once a mesh fills them, with the first write error kept.
#include "odlib/scene_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"

namespace {

// Room for a buffer that has reached kFlushAt and the statement that took it there.
constexpr size_t kBufferRoom = SceneFile::kFlushAt + (64 << 10);

// Writes all of `text` to `fd`, or returns the error that stopped it. A file that is no
// regular file is written without blocking, so that a pipe nobody reads cannot hold the
// run once it is asked to end: `givingUp` says when that is, and a write that would wait
// then fails.
template <typename GivingUp>
int WriteAll(int fd, std::string_view text, GivingUp givingUp) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (givingUp()) return errno;
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, 10);  // woken by a signal too, or checked again every 10 ms
  }
  return 0;
}

}  // namespace

// The thread that writes full buffers in the order they were queued, while the caller
// fills the next. The caller waits only when every buffer is full, or to drain.
struct SceneFile::Writer {
  // The buffers there are: one filling, one being written, the others queued.
  static constexpr size_t kBuffers = 4;

  Writer(int fd, int error) : fd_(fd), error_(error) {
    // Signals stay with the main thread, whose reads they must interrupt.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Queues `text` to be written and leaves an empty buffer with room in its place: one
  // written before, once kBuffers are in use, so their memory is taken only once.
  void Queue(std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    queued_.push_back(std::move(text));
    changed_.notify_all();
    if (made_ < kBuffers) {
      ++made_;
      lock.unlock();
      text = std::string();
      text.reserve(kBufferRoom);
      return;
    }
    WaitUntil(lock, [&] { return !spare_.empty(); });
    text = std::move(spare_.back());
    spare_.pop_back();
  }

  // Waits until everything queued is written; the first write error, or 0.
  int Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitUntil(lock, [&] { return queued_.empty() && !busy_; });
    return error_;
  }

 private:
  // The caller's waits look at the signals now and then: once one asks the run to end,
  // the writer stops waiting for a pipe that takes no more.
  template <typename Done>
  void WaitUntil(std::unique_lock<std::mutex>& lock, Done done) {
    while (!done()) {
      changed_.wait_for(lock, std::chrono::milliseconds(10));
      if (PendingSignal() != 0) giveUp_ = true;
    }
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return quit_ || !queued_.empty(); });
      if (queued_.empty()) return;
      std::string text = std::move(queued_.front());
      queued_.pop_front();
      busy_ = true;
      int error = error_;
      lock.unlock();
      // After a failed write nothing more is written: the file is not whole either way.
      if (error == 0) error = WriteAll(fd_, text, [&] { return giveUp_.load(); });
      text.clear();
      lock.lock();
      if (error_ == 0) error_ = error;
      busy_ = false;
      spare_.push_back(std::move(text));
      changed_.notify_all();
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queued_;  // full buffers, oldest first
  std::vector<std::string> spare_;  // written buffers, kept for their room
  size_t made_ = 1;                 // the buffers made: the caller's own first
  bool busy_ = false;               // a buffer is being written
  bool quit_ = false;
  int error_;  // the first write error since the file was opened
  std::atomic<bool> giveUp_{false};
  std::thread thread_;
};

SceneFile::SceneFile() = default;

SceneFile::~SceneFile() {
  std::string ignored;
  Close(&ignored);
}

bool SceneFile::Open(const std::string& name) {
  std::string ignored;
  Close(&ignored);
  int fd;
  do {
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR && PendingSignal() == 0);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  fd_ = fd;
  errno_ = 0;
  buf_.clear();
  buf_.reserve(kBufferRoom);
  return true;
}

bool SceneFile::IsSameFile(int fd) const {
  struct stat mine {
  }, other{};
  if (fd_ < 0 || fstat(fd_, &mine) != 0 || fstat(fd, &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void SceneFile::PassOn() {
  if (fd_ < 0) {
    buf_.clear();
    return;
  }
  if (!writer_) {
    try {
      writer_ = std::make_unique<Writer>(fd_, errno_);
    } catch (const std::system_error&) {
      Flush();  // no thread to be had: written here, as a small file is
      return;
    }
  }
  writer_->Queue(buf_);
}

void SceneFile::PutWhole(std::string& text) {
  if (buf_.size() + text.size() < kFlushAt || fd_ < 0) {
    buf_.append(text);
    text.clear();
    Written();
    return;
  }
  if (!buf_.empty()) PassOn();
  buf_.swap(text);
  PassOn();
}

bool SceneFile::Flush() {
  if (fd_ < 0) {
    buf_.clear();
    return false;
  }
  if (writer_) {
    if (!buf_.empty()) writer_->Queue(buf_);
    int error = writer_->Drain();
    if (errno_ == 0) errno_ = error;
    return errno_ == 0;
  }
  if (errno_ == 0) errno_ = WriteAll(fd_, buf_, [] { return PendingSignal() != 0; });
  buf_.clear();
  return errno_ == 0;
}

bool SceneFile::Close(std::string* err) {
  if (fd_ < 0) return true;
  Flush();
  writer_.reset();
  if (close(fd_) != 0 && errno_ == 0 && errno != EINTR) errno_ = errno;
  fd_ = -1;
  if (errno_ == 0) return true;
  *err = std::strerror(errno_);
  return false;
}
