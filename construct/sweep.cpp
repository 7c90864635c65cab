// ConstSweep: a surface of revolution about the Y axis from a profile in a coordinate file.
#include "app/ondrel.h"
#include "app/screen.h"
#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "construct/ring.h"
#include "odlib/odlib.h"

namespace {

// A profile point: its height on the Y axis and its distance from it.
struct ProfilePoint {
  long double h = 0, d = 0;
};

bool NextProfilePoint(LineBuffer& line, ProfilePoint* point) {
  if (!NextDataLine(line, Comments::Copy)) return false;
  long double numbers[2];
  ReadNumbers(line, numbers, 2);
  *point = {numbers[0], numbers[1]};
  return true;
}

// One band between every two consecutive points; false when the profile has fewer than two.
bool SweepProfile(long double arc, int seg, int smooth) {
  LineBuffer line;
  ProfilePoint earlier, later;
  if (!NextProfilePoint(line, &earlier) || !NextProfilePoint(line, &later)) return false;
  Lang lang = SceneLang();
  for (;;) {
    ring(pf->out, lang, smooth, arc, seg, earlier.h, earlier.d, later.h, later.d);
    earlier = later;
    if (!NextProfilePoint(line, &later)) return true;
  }
}

}  // namespace

void ConstSweep() {
  clrscr();
  HeadingBox(Padded(16, "Construct Sweep Surface", 17), 3);
  if (VerStatus() != 0) return;
  AskCoordFileName();
  if (!OpenCoordFile()) return;
  long double arc = 0;
  int seg = 0;
  int smooth = 0;
  AskLongDouble("Total Rotation (0-360) ", &arc);
  AskInt("Number of Segments     ", &seg);
  AskInt("Smooth Triangles (1=yes 0-no) ", &smooth);
  LongWork work;
  if (!work.Begin([&](const FileLines& file) { return SweepSize(file, seg, smooth != 0); })) return;
  if (!SweepProfile(arc, seg, smooth)) {
    TooFewNodes();
    return;
  }
  work.End();
  if (!CloseCoordFile()) return;
  NoteIgnored();
  Print("\nSweep Surface Complete - Press Enter to Return: ");
  GetKey();
}
