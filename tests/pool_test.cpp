// The run's worker pool: started as jobs come, shared by its claims, ended with the last one,
// its workers deaf to the signals the terminal thread takes.
#include "odlib/pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

TEST(WorkerPool, AClaimWithoutJobsStartsNoThreadAndTheLastClaimEndsTheWorkers) {
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  {
    WorkerPool idle;
    EXPECT_EQ(ThreadCount(), before);
    WorkerShares shares(3);
    EXPECT_EQ(ThreadCount(), before);
    std::atomic<int> done{0};
    shares.Start([&](int) { ++done; });
    shares.Wait();
    EXPECT_EQ(done.load(), 3);
    EXPECT_GT(ThreadCount(), before);
  }
  EXPECT_EQ(ThreadCountAfterJoins(before), before);
}

TEST(WorkerPool, ClaimsAtOnceShareOneSetOfWorkers) {
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  ASSERT_GE(WorkerPool::Workers(), 1u);
  ASSERT_LE(WorkerPool::Workers(), 8u);
  unsigned cores = std::thread::hardware_concurrency();
  if (cores > 3) {
    EXPECT_LE(WorkerPool::Workers(), cores - 2);
  }
  int most = 0;
  std::mutex seen;
  auto count = [&](int) {
    std::lock_guard<std::mutex> lock(seen);
    most = std::max(most, ThreadCount());
  };
  {
    WorkerShares first(20), second(20);
    for (int round = 0; round < 20; ++round) {
      first.Start(count);
      second.Start(count);
      first.Wait();
      second.Wait();
    }
  }
  EXPECT_GT(most, before);
  EXPECT_LE(most, before + static_cast<int>(WorkerPool::Workers()));
  EXPECT_EQ(ThreadCountAfterJoins(before), before);
}

// A signal asking the run to end must interrupt the terminal thread's read, so no worker
// may take it.
TEST(WorkerPool, WorkersBlockTheSignalsTheTerminalThreadTakes) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0}, open{0};
  WorkerShares shares(static_cast<int>(WorkerPool::Workers()) + 2);
  for (int round = 0; round < 20; ++round) {
    shares.Start([&](int) {
      // Long enough that the workers take shares before the caller has done them all.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (std::this_thread::get_id() == caller) return;
      ++elsewhere;
      open += SignalsOpen({SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP});
    });
    shares.Wait();
  }
  EXPECT_GT(elsewhere.load(), 0);
  EXPECT_EQ(open.load(), 0);
}

TEST(WorkerShares, EveryShareRunsOnceInEachRoundAndWaitWaitsForThemAll) {
  const int kShares = 13;
  WorkerShares shares(kShares);
  EXPECT_EQ(shares.Shares(), kShares);
  std::vector<std::atomic<int>> runs(kShares);
  for (int round = 1; round <= 50; ++round) {
    SCOPED_TRACE(round);
    std::function<void(int)> work = [&](int share) {
      ASSERT_GE(share, 0);
      ASSERT_LT(share, kShares);
      ++runs[static_cast<size_t>(share)];
    };
    shares.Start(work);
    shares.Wait();
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), round);
  }
}

// Waits up to a few seconds for `flag`.
bool Comes(const std::atomic<bool>& flag) {
  for (int i = 0; i < 5000 && !flag.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return flag.load();
}

// Two workers started, each with a job of its own at the same time, then asleep.
void StartTwoWorkers(WorkerPool& pool) {
  std::atomic<int> running{0}, finished{0};
  std::atomic<bool> both{false}, over{false};
  auto job = [&] {
    if (++running == 2) both = true;
    Comes(both);
    if (++finished == 2) over = true;
  };
  pool.Run(job);
  pool.Run(job);
  ASSERT_TRUE(Comes(both));
  ASSERT_TRUE(Comes(over));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both gone to sleep
}

TEST(WorkerPool, ABriefJobRunsWhenEveryWorkerSleeps) {
  if (WorkerPool::Workers() < 2) GTEST_SKIP() << "one worker";
  std::atomic<bool> ran{false};  // outlives the pool, whose jobs touch it
  WorkerPool pool;
  StartTwoWorkers(pool);
  pool.RunBrief([&] { ran = true; });
  EXPECT_TRUE(Comes(ran));
}

TEST(WorkerPool, AJobRunsBesideABusyOneAndABriefJobAfterIt) {
  if (WorkerPool::Workers() < 2) GTEST_SKIP() << "one worker";
  std::atomic<bool> busy{false}, release{false}, beside{false}, after{false};
  WorkerPool pool;
  StartTwoWorkers(pool);
  pool.Run([&] {
    busy = true;
    Comes(release);
  });
  ASSERT_TRUE(Comes(busy));
  // A job that may take long wakes the worker asleep rather than wait for the busy one.
  pool.Run([&] { beside = true; });
  EXPECT_TRUE(Comes(beside));
  // A brief job is taken by a worker awake as it comes to it.
  pool.RunBrief([&] { after = true; });
  release = true;
  EXPECT_TRUE(Comes(after));
}

}  // namespace
