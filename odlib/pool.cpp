// The worker threads that the run's large pieces of work share.
#include "odlib/pool.h"

#include <algorithm>
#include <deque>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"

// The workers of the claims there are, and the jobs queued for them.
struct WorkerPool::Shared {
  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // Let go by the last claim, on its thread: the jobs are done.
  ~Shared() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Queues `copies` of `job`, before the jobs not yet begun when `next`; `brief` as RunBrief.
  void Run(const std::function<void()>& job, bool next, int copies, bool brief) {
    std::unique_lock<std::mutex> lock(mutex_);
    jobs_.insert(next ? jobs_.begin() : jobs_.end(), static_cast<size_t>(copies), job);
    StartWanted(next, copies);
    const size_t wake = ToWake(static_cast<size_t>(copies), brief);
    lock.unlock();
    if (wake == 1) {
      work_.notify_one();
    } else if (wake > 1) {
      work_.notify_all();
    }
  }

 private:
  // The sleeping workers to wake for `copies` jobs just queued: one a job, but for brief
  // jobs only as many as the jobs not begun outnumber the workers awake, which take a job
  // each as they come to them.
  size_t ToWake(size_t copies, bool brief) const {
    const size_t awake = workers_.size() - sleeping_;
    if (!brief) return std::min(sleeping_, copies);
    if (jobs_.size() <= awake) return 0;
    return std::min({sleeping_, copies, jobs_.size() - awake});
  }

  // A worker more only while the jobs not yet begun outnumber the idle workers: a few pieces
  // start one, a large mesh all of them. A worker more that cannot be started is done
  // without while one runs; with none, the `copies` jobs just queued are taken back.
  void StartWanted(bool next, int copies) {
    while (jobs_.size() > workers_.size() - busy_ && workers_.size() < Workers()) {
      try {
        workers_.push_back(StartQuietThread([this] { Serve(); }));
      } catch (const std::system_error&) {
        if (!workers_.empty()) return;
        if (next) {
          jobs_.erase(jobs_.begin(), jobs_.begin() + copies);
        } else {
          jobs_.erase(jobs_.end() - copies, jobs_.end());
        }
        throw;
      }
    }
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!quit_ && jobs_.empty()) {
        ++sleeping_;
        work_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
        --sleeping_;
      }
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
      lock.unlock();
      job();
      job = nullptr;  // what it holds goes before the lock is taken again
      lock.lock();
      --busy_;
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> jobs_;  // not yet begun, oldest first
  std::vector<std::thread> workers_;
  size_t busy_ = 0;      // workers running a job
  size_t sleeping_ = 0;  // workers waiting for a job
  bool quit_ = false;
};

namespace {

// The pool of the claims there are, if any. Both are constant-initialized: they outlast every
// claim, even one let go while the program ends.
std::mutex claiming;
std::weak_ptr<void> claimed;

}  // namespace

WorkerPool::WorkerPool() {
  std::lock_guard<std::mutex> lock(claiming);
  shared_ = std::static_pointer_cast<Shared>(claimed.lock());
  if (shared_) return;
  shared_ = std::make_shared<Shared>();
  claimed = shared_;
}

WorkerPool::~WorkerPool() = default;

size_t WorkerPool::Workers() {
  static const size_t workers = [] {
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 3 ? std::min<size_t>(cores - 2, 8) : size_t{1};
  }();
  return workers;
}

void WorkerPool::Run(const std::function<void()>& job) {
  shared_->Run(job, false, 1, false);
}

void WorkerPool::RunBrief(const std::function<void()>& job) {
  shared_->Run(job, false, 1, true);
}

void WorkerPool::RunNext(const std::function<void()>& job, int copies) {
  shared_->Run(job, true, copies, false);
}

WorkerShares::~WorkerShares() {
  std::unique_lock<std::mutex> lock(mutex_);
  undone_ -= shares_ - next_;
  next_ = shares_;
  done_.wait(lock, [this] { return undone_ == 0 && jobs_ == 0; });
}

void WorkerShares::Start(std::function<void(int)> work) {
  Wait();
  std::unique_lock<std::mutex> lock(mutex_);
  work_ = std::move(work);
  next_ = 0;
  undone_ = shares_;
  // The jobs queued for shares before, not yet begun, take these.
  const int wanted = shares_ - jobs_;
  if (wanted <= 0) return;
  jobs_ += wanted;
  try {
    pool_.RunNext([this] { Serve(); }, wanted);
  } catch (const std::system_error&) {
    // No worker to be had: the caller works the shares through as it waits.
    jobs_ -= wanted;
  }
}

bool WorkerShares::Take(int* share) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (next_ == shares_) return false;
  *share = next_++;
  return true;
}

void WorkerShares::Done() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--undone_ == 0) done_.notify_all();
}

void WorkerShares::Serve() {
  for (int share = 0; Take(&share);) {
    work_(share);
    Done();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (--jobs_ == 0) done_.notify_all();
}

void WorkerShares::Wait() {
  for (int share = 0; Take(&share);) {
    try {
      work_(share);
    } catch (...) {
      Done();
      throw;
    }
    Done();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return undone_ == 0; });
}
