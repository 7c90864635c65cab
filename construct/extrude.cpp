// ConstExt: the side walls of a prism along Z from an outline in a coordinate file.
#include <string>

#include "app/ondrel.h"
#include "app/screen.h"
#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "odlib/odlib.h"

namespace {

// Where the bottom node of an outline node lies: a fixed z for a 2D outline, a fixed
// offset from its own top for a 3D one.
struct Depth {
  bool is3D = false;
  double zTop = 0, zBottom = 0, zRel = 0;

  double Bottom(double top) const { return is3D ? top + zRel : zBottom; }
};

Depth AskDepth() {
  Depth depth;
  depth.is3D = AskWord("Is Input File 3D (y/n)") != "n";
  if (depth.is3D) {
    AskDoubles("Z Relative Coordinate ", {&depth.zRel});
  } else {
    AskDoubles("Z Top      Coordinate ", {&depth.zTop});
    AskDoubles("Z Bottom   Coordinate ", {&depth.zBottom});
  }
  return depth;
}

// The top node of the outline node on `line`.
void ReadTop(const LineBuffer& line, const Depth& depth, double* x, double* y, double* z) {
  *z = depth.zTop;
  ReadNode(line, depth.is3D, x, y, z);
}

// The wall from the outline node whose top is in vertex 2 to the node whose top is
// (x, y, z): two triangles, after which vertex 2 holds the new top.
void WriteWall(const Depth& depth, double x, double y, double z) {
  pd->x1 = pd->x2;
  pd->y1 = pd->y2;
  pd->z1 = pd->z2;
  pd->x2 = x;
  pd->y2 = y;
  pd->z2 = z;
  pd->x3 = pd->x1;
  pd->y3 = pd->y1;
  pd->z3 = depth.Bottom(pd->z1);
  odATri();
  pd->x1 = pd->x2;
  pd->y1 = pd->y2;
  pd->z1 = depth.Bottom(pd->z2);
  odATri();
}

}  // namespace

void ConstExt() {
  clrscr();
  HeadingBox(Padded(18, "Construct Extrusion", 19), 3);
  if (VerStatus() != 0) return;
  AskCoordFileName();
  if (!OpenCoordFile()) return;
  Depth depth = AskDepth();
  bool closePoly = AskWord("Close Figure [last to first] (y/n) ") == "y";
  LongWork work;
  if (!work.Begin([&](const FileLines& file) { return WallSize(file, closePoly); })) return;
  LineBuffer line;
  if (!NextDataLine(line, Comments::Copy)) {
    TooFewNodes();
    return;
  }
  ReadTop(line, depth, &pd->x2, &pd->y2, &pd->z2);
  double xNode1 = pd->x2, yNode1 = pd->y2, zNode1 = pd->z2;
  while (NextDataLine(line, Comments::Copy)) {
    double x, y, z;
    ReadTop(line, depth, &x, &y, &z);
    WriteWall(depth, x, y, z);
  }
  if (closePoly) WriteWall(depth, xNode1, yNode1, zNode1);
  CloseCoordFile();
}
