// How much a construction will write, worked out before it starts: for its progress line
// on a terminal, and for the question asked before a very large one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/progress.h"
#include "odlib/numfmt.h"
#include "odlib/odlib.h"
#include "odlib/pool.h"

// How wide the numbers of a coordinate file are written: the mean widths of the first three
// numbers of its first data lines in each form of a number ("%lf", "%g" and the compact form
// of a mesh2 block). A file with no data line at its start has the widths of the numbers 0.
struct NumberWidths {
  double of[kNumberForms][3] = {{8, 8, 8}, {1, 1, 1}, {1, 1, 1}};
  const double* In(NumberForm form) const { return of[static_cast<size_t>(form)]; }
};

// The lines of a coordinate file, those of them that are data lines, and their numbers'
// widths.
struct FileLines {
  unsigned long long lines = 0;
  unsigned long long dataLines = 0;
  NumberWidths widths{};
};
// Counts the lines of the file `path`, and samples the numbers of its first 64 KiB; all zero
// when it cannot be read or is no regular file.
FileLines CountLines(const std::string& path);

// The size of a construction's output: ticks of its loops, triangles and bytes.
struct WorkSize {
  unsigned long long ticks = 0;
  unsigned long long triangles = 0;
  unsigned long long bytes = 0;
};
// The size in each scene language: triangle statements, or one mesh2 block whose lists are
// each one more reading of the file.
using WorkSizes = LangRows<WorkSize>;
// A sweep: one band between every two profile points, two triangles a segment.
WorkSizes SweepSize(const FileLines& file, int seg, bool smooth);
// A polygon fan: one triangle an outline node; around the centre the file is read twice.
WorkSizes FanSize(const FileLines& file, bool aroundCentre, bool close);
// An extrusion: two triangles a wall between two nodes.
WorkSizes WallSize(const FileLines& file, bool close);

// "24.1 GB": bytes in thousand millions, one decimal.
std::string Gigabytes(unsigned long long bytes);

// The span of a construction's writing. On a terminal, Begin counts the lines of the
// coordinate file `pf->FileIn`, asks before writing more than 1 GB in the scene file's language
// and starts the progress line; false when the user does not go on. From a script it only returns
// true. The progress line goes when the work ends, however it ends.
// From Begin to End the construction's readings and its writing share one claim on the
// workers, so that those started for the first reading serve the next rather than end and
// start again.
class LongWork {
 public:
  LongWork() = default;
  ~LongWork() { StopProgress(); }
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  bool Begin(const std::function<WorkSizes(const FileLines&)>& size);
  // Clears the progress line before the completion message.
  void End() {
    StopProgress();
    workers_.reset();
  }

 private:
  std::optional<WorkerPool> workers_;
};
