// How much a construction will write, worked out before it starts: for its progress line
// on a terminal, and for the question asked before a very large one.
#include "construct/estimate.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/journal.h"
#include "construct/coordfile.h"
#include "odlib/mesh_rows.h"
#include "odlib/numfmt.h"
#include "odlib/odlib.h"

namespace {

// A turned coordinate, a distance times a cosine or a sine, has a sign half the time and six
// significant digits in "%Lg"; so has a cosine or a sine itself, which is below 1: "0.866025".
constexpr double kTurnedGeneral = 7.5, kTrigGeneral = 8.5;
// The part of a smooth sweep's normal along the axis, in compact form: often 0.
constexpr double kNormalHeight = 6;
constexpr unsigned long long kAskAbove = 1000000000ULL;

// The mean number of decimal digits of the point numbers 0 to `points` - 1.
double MeanDigits(unsigned long long points) {
  if (points == 0) return 1;
  double digits = 0;
  unsigned long long from = 0, to = 10;
  for (int width = 1; from < points; ++width, from = to, to *= 10) {
    digits += width * static_cast<double>(std::min(to, points) - from);
  }
  return digits / static_cast<double>(points);
}

// A block of these points (each entry `pointEntry` bytes of numbers), as many normals if
// `normalEntry` is not 0, and these faces, each entry with the row's text around its numbers.
unsigned long long BlockBytes(const MeshBytes& text, unsigned long long points, double pointEntry,
                              double normalEntry, unsigned long long faces) {
  const double entry = text.entryText;
  double bytes = static_cast<double>(points) * (entry + pointEntry);
  if (normalEntry > 0) bytes += static_cast<double>(points) * (entry + normalEntry);
  bytes += static_cast<double>(faces) * (entry + 3 * MeanDigits(points));
  return static_cast<unsigned long long>(bytes);
}

unsigned long long Bytes(unsigned long long count, double each) {
  return static_cast<unsigned long long>(static_cast<double>(count) * each);
}

// `value` appended in `form`.
void AppendIn(NumberForm form, std::string& out, double value) {
  switch (form) {
    case NumberForm::Fixed6:
      AppendFixed6(out, value);
      return;
    case NumberForm::General:
      AppendGeneral(out, static_cast<long double>(value));
      return;
    case NumberForm::Compact6:
      AppendCompact6(out, value);
      return;
  }
}

// The widths of the numbers of the data lines in `text`, the first `n` bytes of a file: the
// whole lines of it, or all of it when `whole`.
NumberWidths SampleWidths(const char* text, size_t n, bool whole) {
  NumberWidths widths;
  double sums[kNumberForms][3] = {};
  long lines = 0;
  std::string line, number;
  for (size_t at = 0; at < n;) {
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', n - at));
    if (end == nullptr && !whole) break;
    size_t stop = end == nullptr ? n : static_cast<size_t>(end - text);
    line.assign(text + at, stop - at);
    at = stop + 1;
    if (line.compare(0, 2, "/*") == 0) continue;
    double v[3];
    SplitNumbers(line.c_str(), v, 3);
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(v[i])) v[i] = 0;
      for (size_t form = 0; form < kNumberForms; ++form) {
        number.clear();
        AppendIn(static_cast<NumberForm>(form), number, v[i]);
        sums[form][i] += static_cast<double>(number.size());
      }
    }
    ++lines;
  }
  if (lines == 0) return widths;
  for (size_t form = 0; form < kNumberForms; ++form) {
    for (int i = 0; i < 3; ++i) widths.of[form][i] = sums[form][i] / static_cast<double>(lines);
  }
  return widths;
}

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
  bool sampled = false;
  // A line is a comment when it begins with "/*"; every other line, blank ones too, is data.
  auto endLine = [&] {
    ++count.lines;
    if (!comment) ++count.dataLines;
  };
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (!sampled) count.widths = SampleWidths(chunk, n, n < sizeof chunk);
    sampled = true;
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

WorkSizes SweepSize(const FileLines& file, int seg, bool smooth) {
  unsigned long long bands = file.dataLines > 1 ? file.dataLines - 1 : 0;
  unsigned long long segs = seg > 0 ? static_cast<unsigned long long>(seg) : 0;
  unsigned long long segments = bands * segs;
  const NumberWidths& w = file.widths;
  // Heights as they are, in the row's form; distances turned, in "%Lf" or compact form as wide
  // as the distance in "%lf", with a sign half the time.
  double turnedFixed = w.In(NumberForm::Fixed6)[1] + 0.5;
  // A block has a ring of points for every profile point.
  unsigned long long points = segments == 0 ? 0 : file.dataLines * (segs + 1);
  double normal = smooth ? 2 * kTrigGeneral + kNormalHeight : 0;
  WorkSizes sizes;
  for (size_t lang = 0; lang < kLangs; ++lang) {
    const MeshRow& row = MeshRowIn(static_cast<Lang>(lang));
    const MeshBytes& text = row.bytes;
    const double height = w.In(text.sweepHeights)[0];
    WorkSize& size = sizes[lang];
    size.triangles = 2 * segments;
    // Each telling of the profile reads the file and sweeps every segment.
    size.ticks =
        static_cast<unsigned long long>(row.SweepTellings(smooth)) * (segments + file.lines);
    if (row.form == MeshRow::Form::Block) {
      size.bytes = BlockBytes(text, points, 2 * turnedFixed + height, normal, size.triangles);
    } else {
      double flatLine = text.sweepFlatLine + kTurnedGeneral + height + turnedFixed;
      double smoothLine = text.sweepSmoothLine + 2 * kTurnedGeneral + height + 2 * kTrigGeneral;
      size.bytes = Bytes(size.triangles, smooth ? text.sweepSmoothEnds + 3 * smoothLine
                                                : text.sweepFlatEnds + 3 * flatLine);
    }
  }
  return sizes;
}

namespace {

// A flat mesh of `triangles` triangles from the nodes of `file`, their numbers as wide as
// `file` samples them in the row's form, of `points` points in a mesh2 block: read `readings` times
// for triangle statements, and for a block once to count and once for its points, its faces then
// told without the file.
WorkSizes FlatMeshSize(const FileLines& file, unsigned long long triangles,
                       unsigned long long points, unsigned long long readings) {
  WorkSizes sizes;
  for (size_t lang = 0; lang < kLangs; ++lang) {
    const MeshRow& row = MeshRowIn(static_cast<Lang>(lang));
    const MeshBytes& text = row.bytes;
    const double* widths = file.widths.In(text.flatPoints);
    const double point = widths[0] + widths[1] + widths[2];
    WorkSize& size = sizes[lang];
    size.triangles = triangles;
    if (row.form == MeshRow::Form::Block) {
      size.ticks = 2 * file.lines + triangles;
      size.bytes = triangles == 0 ? 0 : BlockBytes(text, points, point, 0, triangles);
    } else {
      size.ticks = readings * file.lines;
      size.bytes = Bytes(triangles, text.triangleText + 3 * point);
    }
  }
  return sizes;
}

}  // namespace

WorkSizes FanSize(const FileLines& file, bool aroundCentre, bool close) {
  unsigned long long outline = aroundCentre         ? file.dataLines
                               : file.dataLines > 0 ? file.dataLines - 1
                                                    : 0;
  unsigned long long triangles = (outline > 0 ? outline - 1 : 0) + (close && outline > 0 ? 1 : 0);
  return FlatMeshSize(file, triangles, outline + 1, aroundCentre ? 2 : 1);
}

WorkSizes WallSize(const FileLines& file, bool close) {
  unsigned long long walls = file.dataLines > 0 ? file.dataLines - 1 : 0;
  if (close && file.dataLines > 0) ++walls;
  return FlatMeshSize(file, 2 * walls, 2 * file.dataLines, 1);
}

std::string Gigabytes(unsigned long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

bool LongWork::Begin(const std::function<WorkSizes(const FileLines&)>& size) {
  workers_.emplace();
  if (!con->InputIsTerminal()) return true;
  Lang lang = SceneLang();
  if (lang == Lang::None) lang = Lang::POV;
  WorkSize work = InLang(size(CountLines(pf->FileIn)), lang);
  if (work.bytes > kAskAbove) {
    Print("This writes about " + Gigabytes(work.bytes) + ". Continue? (y/n) ");
    if (journal) journal->Question("Continue? (y/n)");
    int key = con->Key(true);
    if (journal) journal->Question("");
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
