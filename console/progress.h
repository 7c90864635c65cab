// The progress line of a long construction on a terminal.
#pragma once

#include <string>

#include "console/console.h"

// What the work is expected to be: the ticks its loops make through CheckInterrupt, the
// triangles and bytes it writes, and how to learn the bytes written so far (-1 when that
// cannot be known, as for a pipe: then the share of the expected bytes is shown).
struct ProgressPlan {
  unsigned long long ticks = 0;
  unsigned long long triangles = 0;
  unsigned long long bytes = 0;
  long long (*bytesWritten)() = nullptr;
};

// From now on, once the work has run for half a second, CheckInterrupt keeps one line up to
// date, at most ten times a second, at the cursor. Only on a terminal.
void StartProgress(const ProgressPlan& plan);
// Clears the progress line, if one was shown, so the completion message takes its place.
void StopProgress();

// The text of the progress line.
std::string ProgressText(unsigned long long triangles, unsigned long long bytes, int percent);
