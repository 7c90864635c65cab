// ConstSweep: a surface of revolution about the Y axis from a profile in a coordinate file.
#include <cmath>

#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "construct/sweep_geometry.h"
#include "odlib/mesh_rows.h"
#include "odlib/odlib.h"

namespace {

// The profile, point by point; false when it has fewer than two.
bool TellProfile(SweepMesh& mesh) {
  LineBuffer line;
  long points = 0;
  while (NextDataLine(line, mesh.CommentLines())) {
    long double numbers[2];
    ReadNumbers(line, numbers, 2);
    // A row that writes the profile in double precision may round a long double up to a
    // number the renderer cannot read.
    if (SceneMeshRow().doubles) {
      CheckComputed(LinesRead(),
                    {static_cast<double>(numbers[0]), static_cast<double>(numbers[1])});
    }
    mesh.ProfilePoint(numbers[0], numbers[1]);
    // The point sweeps a circle about the Y axis.
    const double h = static_cast<double>(numbers[0]);
    const double d = std::fabs(static_cast<double>(numbers[1]));
    pf->Extent.Take(-d, h, -d);
    pf->Extent.Take(d, h, d);
    ++points;
  }
  return points >= 2;
}

}  // namespace

void ConstSweep() {
  if (!StartConstruction({16, "Construct Sweep Surface", 17}) || !OpenCoordFile()) return;
  long double arc = 0;
  int seg = 0;
  int smooth = 0;
  AskLongDouble("Total Rotation (0-360) ", &arc);
  AskInt("Number of Segments     ", &seg);
  AskInt("Smooth Triangles (1=yes 0-no) ", &smooth);
  LongWork work;
  if (!work.Begin([&](const FileLines& file) { return SweepSize(file, seg, smooth != 0); })) return;
  // A row that reads the profile more than once has a pipe's copied first. One that cannot be
  // copied writes nothing; its error is told on closing the file.
  if (SceneMeshRow().SweepTellings(smooth != 0) > 1 && !SpoolCoordFile()) {
    work.End();
    CloseCoordFile();
    return;
  }
  if (!WriteSweepMesh({arc, seg, smooth}, TellProfile, RewindCoordFile)) {
    TooFewNodes();
    return;
  }
  work.End();
  if (!CloseCoordFile()) return;
  NoteIgnored();
  Print(NoInsideWarning());
  Print("\nSweep Surface Complete - Press Enter to Return: ");
  GetKey();
}
