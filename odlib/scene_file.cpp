// The scene file stream: large buffers over a file descriptor, written out by a thread of
// their own once a mesh fills them, with the first write error kept.
#include "odlib/scene_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"
#include "odlib/pool.h"

namespace {

// Room for a buffer that has reached kFlushAt and the statement that took it there.
constexpr size_t kBufferRoom = SceneFile::kFlushAt + (64 << 10);

// Writes all of `parts` (or of `text`) to `fd`, or returns the error that stopped it. A file that
// is no regular file is written without blocking, so that a pipe nobody reads cannot hold the run
// once it is asked to end: `givingUp` says when that is, and a write that would wait then fails.
template <typename GivingUp>
int WriteAll(int fd, std::vector<iovec>& parts, GivingUp givingUp) {
  size_t first = 0;
  for (;;) {
    while (first < parts.size() && parts[first].iov_len == 0) ++first;
    if (first == parts.size()) return 0;
    int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
    ssize_t n = writev(fd, parts.data() + first, count);
    if (n > 0) {
      for (size_t done = static_cast<size_t>(n); done > 0;) {
        size_t taken = std::min(done, parts[first].iov_len);
        parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
        parts[first].iov_len -= taken;
        done -= taken;
        if (parts[first].iov_len == 0) ++first;
      }
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (givingUp()) return errno;
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, 10);  // woken by a signal too, or checked again every 10 ms
  }
}

// Once a signal asks the run to end, a pipe is given a moment more to take what is left, so that
// a reader that goes on reading still gets a whole file, while one that reads no more holds the
// run no longer. Asked on the calling thread only.
bool PastPipeGrace() {
  constexpr auto kGrace = std::chrono::milliseconds(400);
  static std::chrono::steady_clock::time_point signalSeen{};
  if (PendingSignal() == 0) return false;
  auto now = std::chrono::steady_clock::now();
  if (signalSeen == std::chrono::steady_clock::time_point{}) signalSeen = now;
  return now - signalSeen >= kGrace;
}

template <typename GivingUp>
int WriteAll(int fd, std::string_view text, GivingUp givingUp) {
  std::vector<iovec> parts{{const_cast<char*>(text.data()), text.size()}};
  return WriteAll(fd, parts, givingUp);
}

}  // namespace

// The threads behind a scene file that has filled a buffer: one of its own writes the pieces
// of text in the order they were queued, while the caller fills the next buffer; the pool's
// workers format the pieces given as formatting jobs side by side, begun in their order. A
// piece is written only once it is formatted and everything before it is written. The caller
// waits only when every buffer or every job place is taken, or to drain.
struct SceneFile::Writer {
  // The buffers there are: one filling, one being written, the others queued.
  static constexpr size_t kBuffers = 4;

  // `at`: the bytes the file holds already, written before the writer started.
  Writer(int fd, int error, long long at) : fd_(fd), offset_(at), error_(error) {
    thread_ = StartQuietThread([this] { WriteInOrder(); });
  }

  // The jobs queued are formatted first: they touch the pieces.
  ~Writer() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      quit_ = true;
      formatted_.wait(lock, [this] { return unformatted_ == 0; });
    }
    writable_.notify_all();
    thread_.join();
  }

  // Queues `text` to be written and leaves an empty buffer with room in its place: one
  // written before, once kBuffers are in use, so their memory is taken only once.
  void Queue(std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::unique_ptr<Piece> piece = NewPiece(sparePlain_);
    piece->text = std::move(text);
    PushReady(std::move(piece));
    text = std::string();
    if (made_ < kBuffers) {
      ++made_;
      lock.unlock();
      text.reserve(kBufferRoom);
      return;
    }
    WaitUntil(lock, [&] { return !spare_.empty(); });
    text = std::move(spare_.back());
    spare_.pop_back();
  }

  // The file was cut back to `at` while nothing was queued: the next piece goes there.
  void MovedTo(long long at) {
    std::lock_guard<std::mutex> lock(mutex_);
    offset_ = at;
  }

  // Queues a piece of no text that learns its place in the file once it is written.
  void QueuePlace(SceneFile::Place place) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Piece> piece = NewPiece(sparePlain_);
    piece->place = std::move(place);
    PushReady(std::move(piece));
  }

  // Queues the piece that `format` appends to an empty text, to be formatted by a worker,
  // taking `format`. Throws std::system_error, `format` left as it was, when the pool has no
  // worker to be had.
  void QueueJob(std::function<void(std::string&)>& format) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Once every job place is taken, the caller waits until a few are free again, so that it
    // is woken once for several pieces written rather than for each, while the pieces still
    // queued keep the writer and the workers going.
    constexpr size_t kRefill = 4;
    if (jobs_ >= JobPlaces()) {
      WaitUntil(lock, [&] { return jobs_ + kRefill <= JobPlaces(); });
    }
    std::unique_ptr<Piece> piece = NewPiece(spareJobs_);
    Piece* job = piece.get();
    piece->format = std::move(format);
    piece->job = true;
    piece->room = TextRoom();
    queued_.push_back(std::move(piece));
    ++jobs_;
    ++unformatted_;
    // Queued without the lock, so that a worker done with a piece meanwhile need not wait for
    // it: everything the worker reads of the piece is set.
    lock.unlock();
    try {
      pool_.RunBrief([this, job] { Format(job); });
    } catch (const std::system_error&) {
      // Still the last piece queued, and not ready: the writer stops before it.
      lock.lock();
      format = std::move(job->format);
      spareJobs_.push_back(std::move(queued_.back()));
      queued_.pop_back();
      --jobs_;
      --unformatted_;
      throw;
    }
  }

  // The jobs that may be queued and not yet written: twice a job for each worker and two
  // more, but no more than kJobText of text at the size of the largest job written so far.
  size_t JobPlaces() const {
    constexpr size_t kJobText = 3 << 20;
    const size_t workers = WorkerPool::Workers();
    size_t fewest = workers + 3, most = 2 * workers + 2;
    return std::clamp(kJobText / std::max<size_t>(largestJob_, 1), fewest, most);
  }

  // The room a job's text is given: that of the largest job written so far and a little.
  size_t TextRoom() const { return largestJob_ + largestJob_ / 16; }

  // Waits until everything queued is written; the first write error, or 0.
  int Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitUntil(lock, [&] { return queued_.empty() && !busy_; });
    return error_;
  }

  // The first write error so far, without waiting; 0 while there is none.
  int Error() const { return failed_.load(); }

 private:
  struct Piece {
    std::string text;
    std::function<void(std::string&)> format;  // empty for a text queued whole
    SceneFile::Place place;                    // set for a place, which holds no text
    size_t room = 0;                           // for a job's text
    bool job = false;
    bool ready = false;  // formatted
  };

  // Queues a piece that needs no formatting; the lock is held.
  void PushReady(std::unique_ptr<Piece> piece) {
    piece->ready = true;
    queued_.push_back(std::move(piece));
    writable_.notify_one();
  }

  static std::unique_ptr<Piece> NewPiece(std::vector<std::unique_ptr<Piece>>& spares) {
    if (spares.empty()) return std::make_unique<Piece>();
    std::unique_ptr<Piece> piece = std::move(spares.back());
    spares.pop_back();
    return piece;
  }

  // The caller's waits look at the signals now and then: once one has asked the run to end
  // and the pipe has had its moment, the writer stops waiting for a pipe that takes no more.
  template <typename Done>
  void WaitUntil(std::unique_lock<std::mutex>& lock, Done done) {
    std::function<bool()> wanted = done;
    roomWanted_ = &wanted;
    while (!done()) {
      room_.wait_for(lock, std::chrono::milliseconds(10));
      if (PastPipeGrace()) giveUp_ = true;
    }
    roomWanted_ = nullptr;
  }

  // A worker's job: formats `piece`.
  void Format(Piece* piece) {
    const size_t room = piece->room;
    bool formatted = true;
    try {
      // A piece's text is given the room of the largest piece written so far, not grown
      // by doubling to twice the text it holds, for every job place keeps its room.
      if (piece->text.capacity() > 2 * room) piece->text = std::string();
      piece->text.reserve(room);
      piece->format(piece->text);
    } catch (const std::bad_alloc&) {
      formatted = false;
    }
    piece->format = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    piece->ready = true;
    if (!formatted && error_ == 0) error_ = ENOMEM;
    failed_ = error_;
    if (piece == queued_.front().get()) writable_.notify_one();
    if (--unformatted_ == 0 && quit_) formatted_.notify_one();
  }

  // The pieces that are ready at the front of the queue go out in one write, up to
  // kPiecesAWrite of them: the pieces formatted by the workers are small.
  static constexpr size_t kPiecesAWrite = 16;

  void WriteInOrder() {
    std::vector<std::unique_ptr<Piece>> batch;
    std::vector<iovec> parts;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      writable_.wait(lock, [&] { return quit_ || (!queued_.empty() && queued_.front()->ready); });
      if (queued_.empty() || !queued_.front()->ready) return;
      batch.clear();
      parts.clear();
      while (!queued_.empty() && queued_.front()->ready && batch.size() < kPiecesAWrite) {
        batch.push_back(std::move(queued_.front()));
        queued_.pop_front();
        parts.push_back({batch.back()->text.data(), batch.back()->text.size()});
      }
      busy_ = true;
      int error = error_;
      lock.unlock();
      // After a failed write nothing more is written: the file is not whole either way.
      if (error == 0) error = WriteAll(fd_, parts, [&] { return giveUp_.load(); });
      lock.lock();
      if (error_ == 0) error_ = error;
      if (error_ == 0) {
        for (const std::unique_ptr<Piece>& piece : batch) {
          if (piece->place) *piece->place = offset_;
          offset_ += static_cast<long long>(piece->text.size());
        }
      }
      failed_ = error_;
      busy_ = false;
      for (std::unique_ptr<Piece>& piece : batch) {
        piece->ready = false;
        if (piece->job) {
          largestJob_ = std::max(largestJob_, piece->text.size());
          piece->text.clear();
          --jobs_;
          spareJobs_.push_back(std::move(piece));  // with its text's room, for the next job
        } else if (piece->place) {
          piece->place.reset();
          sparePlain_.push_back(std::move(piece));
        } else {
          piece->text.clear();
          spare_.push_back(std::move(piece->text));
          sparePlain_.push_back(std::move(piece));
        }
      }
      // The caller is woken only once what it waits for has come.
      if (roomWanted_ != nullptr && (*roomWanted_)()) room_.notify_one();
    }
  }

  int fd_;
  long long offset_;  // where the next piece written begins in the file
  std::mutex mutex_;
  std::condition_variable writable_;                   // the writer's: the oldest piece is ready
  std::condition_variable formatted_;                  // every job queued is formatted, on quitting
  std::condition_variable room_;                       // the caller's: a piece has been written
  const std::function<bool()>* roomWanted_ = nullptr;  // what the waiting caller waits for
  std::deque<std::unique_ptr<Piece>> queued_;          // pieces to be written, oldest first
  std::vector<std::string> spare_;                     // written buffers, kept for their room
  std::vector<std::unique_ptr<Piece>> spareJobs_, sparePlain_;
  size_t made_ = 1;         // the buffers made: the caller's own first
  size_t jobs_ = 0;         // jobs queued and not yet written
  size_t unformatted_ = 0;  // jobs queued and not yet formatted
  size_t largestJob_ = 0;   // the text of the largest job written
  bool busy_ = false;       // a piece is being written
  bool quit_ = false;
  int error_;  // the first write error since the file was opened
  std::atomic<int> failed_{0};
  std::atomic<bool> giveUp_{false};
  std::thread thread_;
  WorkerPool pool_;
};

SceneFile::SceneFile() = default;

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
  int fd = opened_.fd;
  struct stat info {};
  regular_ = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!regular_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fd_ = fd;
  directWritten_ = 0;
  errno_ = 0;
  failureTold_ = false;
  buf_.clear();
  held_.clear();
  holding_ = false;
  buf_.reserve(kBufferRoom);
  Aim();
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
    held_.clear();
    Aim();
    return;
  }
  LimitHold();
  if (!writer_) {
    try {
      writer_ = std::make_unique<Writer>(fd_, errno_, directWritten_);
    } catch (const std::system_error&) {
      Flush();  // no thread to be had: written here, as a small file is
      return;
    }
  }
  if (!buf_.empty()) writer_->Queue(buf_);
  Aim();
  TellNewFailure();
}

void SceneFile::Aim() {
  into_ = holding_ ? &held_ : &buf_;
  flushAt_ = holding_ ? kFlushAt - std::min(buf_.size(), kFlushAt) : kFlushAt;
}

void SceneFile::ExpectLarge() {
  if (writer_ || fd_ < 0 || Holding()) return;
  PassOn();
}

void SceneFile::Hold(std::string_view ifLetGo) {
  PutRecords();
  // A hold begun again keeps what it held, from now on before the held point.
  buf_.append(held_);
  held_.clear();
  holding_ = true;
  ifLetGo_ = ifLetGo;
  Aim();
}

void SceneFile::EndHold(std::string_view text) {
  if (!Holding()) return;
  buf_.append(text);
  buf_.append(held_);
  held_.clear();
  holding_ = false;
  Aim();
}

void SceneFile::LimitHold() {
  if (Holding() && held_.size() > kHoldLimit) EndHold(ifLetGo_);
}

void SceneFile::PutWhole(std::string& text) {
  if (recordsUsed_ != 0) PutRecords();
  if (buf_.size() + text.size() < kFlushAt || fd_ < 0 || Holding()) {
    into_->append(text);
    text.clear();
    Written();
    return;
  }
  if (!buf_.empty()) PassOn();
  buf_.swap(text);
  PassOn();
}

void SceneFile::PutRecords() {
  if (recordsUsed_ == 0) return;
  const void* form = recordForm_;
  RecordFormat format = recordFormat_;
  size_t count = recordsUsed_ / recordWidth_;
  if (!writer_ || fd_ < 0 || Holding()) {
    format(form, records_.data(), count, *into_);
    recordsUsed_ = 0;
    Written();
    return;
  }
  std::vector<double> records(records_.begin(),
                              records_.begin() + static_cast<std::ptrdiff_t>(recordsUsed_));
  recordsUsed_ = 0;
  PutFormatted([records = std::move(records), form, format, count](std::string& out) {
    format(form, records.data(), count, out);
  });
}

void SceneFile::NewRecordRun(const void* form, RecordFormat format, size_t width, size_t perRun) {
  PutRecords();
  recordForm_ = form;
  recordFormat_ = format;
  recordWidth_ = width;
  if (records_.size() != perRun * width) records_.assign(perRun * width, 0);
}

void SceneFile::PutFormatted(std::function<void(std::string&)> format) {
  if (recordsUsed_ != 0) PutRecords();
  if (!writer_ || fd_ < 0 || Holding()) {
    format(*into_);
    Written();
    return;
  }
  if (!buf_.empty()) writer_->Queue(buf_);
  try {
    writer_->QueueJob(format);
  } catch (const std::system_error&) {
    format(buf_);  // no worker to be had: formatted here
    Written();
    return;
  }
  TellNewFailure();
}

int SceneFile::FirstError() const {
  if (errno_ != 0) return errno_;
  return writer_ ? writer_->Error() : 0;
}

std::string SceneFile::Error() const {
  int error = FirstError();
  return error == 0 ? "" : std::strerror(error);
}

void SceneFile::TellNewFailure() {
  if (failureTold_ || FirstError() == 0) return;
  failureTold_ = true;
  throw SceneWriteFailed{Error()};
}

bool SceneFile::Flush() {
  bool whole = FlushQuietly();
  TellNewFailure();
  return whole;
}

bool SceneFile::FlushQuietly() {
  PutRecords();
  if (fd_ < 0) {
    buf_.clear();
    held_.clear();
    Aim();
    return false;
  }
  LimitHold();
  if (writer_) {
    if (!buf_.empty()) writer_->Queue(buf_);
    Aim();
    int error = writer_->Drain();
    if (errno_ == 0) errno_ = error;
    return errno_ == 0;
  }
  if (errno_ == 0) {
    errno_ = WriteAll(fd_, buf_, [] { return PastPipeGrace(); });
    directWritten_ += static_cast<long long>(buf_.size());
  }
  buf_.clear();
  Aim();
  return errno_ == 0;
}

long long SceneFile::Mark() {
  if (fd_ < 0 || Holding() || !Flush()) return -1;
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  return at < 0 ? -1 : static_cast<long long>(at);
}

bool SceneFile::CutBack(long long mark) {
  if (!Flush()) return false;
  if (ftruncate(fd_, static_cast<off_t>(mark)) != 0 ||
      lseek(fd_, static_cast<off_t>(mark), SEEK_SET) < 0) {
    errno_ = errno != 0 ? errno : EIO;
    TellNewFailure();
    return false;
  }
  // The places taken from now on count from the cut.
  directWritten_ = mark;
  if (writer_) writer_->MovedTo(mark);
  return true;
}

SceneFile::Place SceneFile::PlaceHere() {
  Place place = std::make_shared<long long>(-1);
  if (recordsUsed_ != 0) PutRecords();
  if (fd_ < 0 || Holding()) return place;  // held text moves what comes after it
  if (!writer_) {
    *place = directWritten_ + static_cast<long long>(buf_.size());
    return place;
  }
  if (!buf_.empty()) writer_->Queue(buf_);
  writer_->QueuePlace(place);
  return place;
}

bool SceneFile::Overwrite(const Place& at, std::string_view text) {
  if (!FlushQuietly() || !Rewritable() || *at < 0) return false;
  for (size_t done = 0; done < text.size();) {
    ssize_t n = pwrite(fd_, text.data() + done, text.size() - done,
                       static_cast<off_t>(*at + static_cast<long long>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      errno_ = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SceneFile::Close(std::string* err) {
  if (fd_ < 0) return true;
  PutRecords();
  EndHold(ifLetGo_);
  FlushQuietly();
  writer_.reset();
  if (close(fd_) != 0 && errno_ == 0 && errno != EINTR) errno_ = errno;
  fd_ = -1;
  if (errno_ == 0) return true;
  *err = std::strerror(errno_);
  return false;
}
