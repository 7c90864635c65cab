// How much a construction will write, worked out before it starts: for its progress line
// on a terminal, and for the question asked before a very large one.
#include "construct/estimate.h"

#include <sys/stat.h>

#include <cstdio>

#include "console/console.h"
#include "console/journal.h"
#include "construct/coordfile.h"
#include "odlib/odlib.h"

namespace {

// Bytes of a typical triangle statement, as the writers print them: the sweep's flat and
// smooth triangles (six significant digits a number), and the flat triangle of the
// polygon and extrusion (six decimals a number).
constexpr unsigned long long kFlatSweepTriangle = 118;
constexpr unsigned long long kSmoothSweepTriangle = 195;
constexpr unsigned long long kMeshTriangle = 144;
constexpr unsigned long long kAskAbove = 1000000000ULL;

long long sceneBytesAtStart = 0;

// The size of the scene file on disk; -1 when it has none, as a pipe or a terminal.
long long SceneBytes() {
  struct stat info {};
  if (stat(pf->FileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}

long long SceneBytesWritten() {
  long long now = SceneBytes();
  if (now < 0 || sceneBytesAtStart < 0) return -1;
  return now > sceneBytesAtStart ? now - sceneBytesAtStart : 0;
}

}  // namespace

FileLines CountLines(const std::string& path) {
  FileLines count;
  // Only a regular file is read for its lines here: opening a pipe again by its name would
  // wait for a writer, or take the lines from the construction that reads them.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return count;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return count;
  char chunk[1 << 16];
  bool atStart = true, maybeComment = false, comment = false;
  size_t n;
  // A line is a comment when it begins with "/*"; every other line, blank ones too, is data.
  auto endLine = [&] {
    ++count.lines;
    if (!comment) ++count.dataLines;
  };
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      char c = chunk[i];
      if (atStart) {
        maybeComment = c == '/';
        comment = false;
        atStart = false;
      } else if (maybeComment) {
        comment = c == '*';
        maybeComment = false;
      }
      if (c == '\n') {
        endLine();
        atStart = true;
      }
    }
  }
  if (!atStart) endLine();
  std::fclose(file);
  return count;
}

WorkSize SweepSize(const FileLines& file, int seg, bool smooth) {
  WorkSize size;
  unsigned long long bands = file.dataLines > 1 ? file.dataLines - 1 : 0;
  unsigned long long segments = seg > 0 ? bands * static_cast<unsigned long long>(seg) : 0;
  size.ticks = segments + file.lines;
  size.triangles = 2 * segments;
  size.bytes = size.triangles * (smooth ? kSmoothSweepTriangle : kFlatSweepTriangle);
  return size;
}

WorkSize FanSize(const FileLines& file, bool aroundCentre, bool close) {
  WorkSize size;
  unsigned long long outline = aroundCentre         ? file.dataLines
                               : file.dataLines > 0 ? file.dataLines - 1
                                                    : 0;
  size.ticks = aroundCentre ? 2 * file.lines : file.lines;
  size.triangles = (outline > 0 ? outline - 1 : 0) + (close && outline > 0 ? 1 : 0);
  size.bytes = size.triangles * kMeshTriangle;
  return size;
}

WorkSize WallSize(const FileLines& file, bool close) {
  WorkSize size;
  unsigned long long walls = file.dataLines > 0 ? file.dataLines - 1 : 0;
  if (close && file.dataLines > 0) ++walls;
  size.ticks = file.lines;
  size.triangles = 2 * walls;
  size.bytes = size.triangles * kMeshTriangle;
  return size;
}

std::string Gigabytes(unsigned long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

bool LongWork::Begin(const std::function<WorkSize(const FileLines&)>& size) {
  if (!con->InputIsTerminal()) return true;
  WorkSize work = size(CountLines(pf->FileIn));
  if (work.bytes > kAskAbove) {
    Print("This writes about " + Gigabytes(work.bytes) + ". Continue? (y/n) ");
    int key = con->Key(true);
    Print("\n");
    // The answer is not journalled: a session file is not asked. A refused construction
    // leaves the journal, as a replay would write it all.
    if (key != 'y' && key != 'Y') {
      pf->in.reset();
      if (journal) journal->DropAction();
      return false;
    }
  }
  sceneBytesAtStart = SceneBytes();
  StartProgress({work.ticks, work.triangles, work.bytes, SceneBytesWritten});
  return true;
}
