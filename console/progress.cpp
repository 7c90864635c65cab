// The progress line of a long construction on a terminal.
#include "console/progress.h"

#include <chrono>
#include <cstdio>

#include "console/console.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr auto kEvery = std::chrono::milliseconds(100);

// Shared by StartProgress, the tick hook and StopProgress. Each start replaces it whole, so no
// width or time is left from an earlier construction.
struct Progress {
  bool on = false;
  ProgressPlan plan;
  unsigned long long ticks = 0;
  Clock::time_point start, last;
  size_t shownWidth = 0;  // columns of the line on the screen, 0 when none is shown
};
Progress progress;

// The tickHook while the progress is on: CheckInterrupt calls it every 1,024 ticks.
void ProgressTick() {
  Clock::time_point now = Clock::now();
  // `start` and `last` begin equal, so the first line comes after 500 ms and later ones at least
  // 100 ms apart. Work that ends sooner shows nothing.
  if (now - progress.start < kQuietFor || now - progress.last < kEvery) return;
  progress.last = now;
  const ProgressPlan& plan = progress.plan;
  unsigned long long ticks = progressTicks;
  // More ticks than planned would push the shares below past the planned totals.
  if (plan.ticks > 0 && ticks > plan.ticks) ticks = plan.ticks;
  int percent = plan.ticks > 0 ? static_cast<int>(ticks * 100 / plan.ticks) : 0;
  if (percent > 99) percent = 99;  // the work is done only when the loop says so
  auto share = [&](unsigned long long total) {
    if (plan.ticks == 0) return 0ULL;
    // Multiplied as long double, since `total` times `ticks` could overflow 64 bits. With 500 of
    // 2,000 ticks done, a total of 12,000 gives 3,000.
    return static_cast<unsigned long long>(static_cast<long double>(total) * ticks / plan.ticks);
  };
  long long written = plan.bytesWritten ? plan.bytesWritten() : -1;
  unsigned long long bytes =
      written >= 0 ? static_cast<unsigned long long>(written) : share(plan.bytes);
  std::string text = ProgressText(share(plan.triangles), bytes, percent);
  // Blanks cover the tail of a longer line already on the screen, so the shown width never shrinks
  // during a run.
  if (text.size() < progress.shownWidth) text.resize(progress.shownWidth, ' ');
  progress.shownWidth = text.size();
  con->Write("\r");
  con->Write(text);
  con->Flush();
}

}  // namespace

std::string ProgressText(unsigned long long triangles, unsigned long long bytes, int percent) {
  char mb[32];
  // A megabyte here is 1,000,000 bytes: 2,500,000 shows as 2.5.
  std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes) / 1e6);
  return "Written " + WithThousands(triangles) + " triangles, " + mb + " MB, " +
         std::to_string(percent) + "% of the work";
}

void StartProgress(const ProgressPlan& plan) {
  if (con == nullptr || !con->OutputIsTerminal()) return;
  progress = Progress{};
  progress.on = true;
  progress.plan = plan;
  progress.start = progress.last = Clock::now();
  progressTicks = 0;
  progressOn = true;
  tickHook = ProgressTick;
}

void StopProgress() {
  progressOn = false;
  if (!progress.on) return;
  progress.on = false;
  if (progress.shownWidth == 0 || con == nullptr) return;
  // Two more than the width, for the carriage returns at both ends: a line of 50 gives 52
  // characters, 50 of them blanks, and the cursor ends at the line's start.
  std::string blank(progress.shownWidth + 2, ' ');
  blank.front() = blank.back() = '\r';
  con->Write(blank);
  con->Flush();
}
