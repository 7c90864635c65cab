// The worker threads that the run's large pieces of work share: the scene file's formatting of
// a large mesh, and the coordinate file readers' converting and counting of its blocks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

// A claim on the run's workers. No thread is started until a job comes; then one more
// whenever the jobs not yet begun outnumber the idle workers, up to Workers(). The workers
// wait for more jobs while any claim lasts and end with the last one, so a run whose claims
// have ended holds no thread. Jobs are begun in the order they are queued, by whichever
// claim; a job must not wait for another job. Claims are taken and let go on the calling
// thread, never by a job.
class WorkerPool {
 public:
  WorkerPool();
  // Lets the claim go; the last one ends the workers. The claim's jobs must be done.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The workers a machine gets: a core each but for the calling thread's and the scene file
  // writer's, at least one and at most 8.
  static size_t Workers();

  // Queues `job`, to be run by a worker. Throws std::system_error when no worker runs and
  // none can be started; a worker more that cannot be started is done without.
  void Run(const std::function<void()>& job);
  // The same for a job that is over soon, one of many queued one after the other (a piece of
  // text to format): a sleeping worker is woken for it only when the jobs not begun outnumber
  // the workers awake, for a busy worker takes the next job as it finishes, and waking one
  // costs the caller about as much as the job itself.
  void RunBrief(const std::function<void()>& job);
  // `copies` of `job` the same way, before the jobs not yet begun: for work the caller is
  // about to wait for, whose jobs need no order among them.
  void RunNext(const std::function<void()>& job, int copies = 1);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// Work cut into shares, run by the pool's workers while the caller goes on; once the caller
// waits, it works through the shares no worker has begun itself. The shares need no order.
class WorkerShares {
 public:
  explicit WorkerShares(int shares) : shares_(shares) {}
  // Drops the shares not begun and waits for those begun.
  ~WorkerShares();
  WorkerShares(const WorkerShares&) = delete;
  WorkerShares& operator=(const WorkerShares&) = delete;

  int Shares() const { return shares_; }
  // Starts work(0) to work(Shares() - 1), once the shares started before are done, and
  // returns; Wait waits for them, working through those not begun.
  void Start(std::function<void(int)> work);
  void Wait();

 private:
  // The next share not begun, taken; false when all are.
  bool Take(int* share);
  // A share done.
  void Done();
  // A worker's job: the shares not begun, one after the other.
  void Serve();

  WorkerPool pool_;
  const int shares_;
  std::function<void(int)> work_;
  std::mutex mutex_;
  std::condition_variable done_;
  int next_ = shares_;  // the next share to begin: none before Start
  int undone_ = 0;      // shares not yet done
  int jobs_ = 0;        // jobs queued or running, which touch this
};
