// ConstPoly: a polygon outline from a coordinate file, fanned into flat triangles.
#include <string>
#include <string_view>

#include "app/ondrel.h"
#include "app/screen.h"
#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "odlib/odlib.h"

namespace {

struct PolyAnswers {
  bool is3D = false;
  bool closePoly = false;
};

// The 2D/3D, Z plane and closing questions. Only "n" makes a 2D file, whose plane every
// vertex keeps; any other answer reads z from the file.
PolyAnswers AskPolyAnswers(std::string_view closePrompt) {
  PolyAnswers answers;
  answers.is3D = AskWord("Is Input File 3D (y/n) ") != "n";
  if (!answers.is3D) {
    AskDoubles("Z Plane Coordinate ", {&pd->z1});
    pd->z2 = pd->z3 = pd->z1;
  }
  answers.closePoly = AskWord(closePrompt) == "y";
  return answers;
}

// The outline around the fan centre in vertex 1: a triangle from each node to the one
// before it, and the closing one on request. False when the file holds no outline node.
bool WriteFan(LineBuffer& line, const PolyAnswers& answers) {
  if (!NextDataLine(line, Comments::Copy)) return false;
  ReadNode(line, answers.is3D, &pd->x3, &pd->y3, &pd->z3);
  double xNode1 = pd->x3, yNode1 = pd->y3, zNode1 = pd->z3;
  while (NextDataLine(line, Comments::Copy)) {
    pd->x2 = pd->x3;
    pd->y2 = pd->y3;
    pd->z2 = pd->z3;
    ReadNode(line, answers.is3D, &pd->x3, &pd->y3, &pd->z3);
    odATri();
  }
  if (answers.closePoly) {
    pd->x2 = xNode1;
    pd->y2 = yNode1;
    pd->z2 = zNode1;
    odATri();
  }
  return true;
}

}  // namespace

int ConstPoly1() {
  if (!OpenCoordFile()) return 1;
  PolyAnswers answers = AskPolyAnswers("Do you want to close the Polygon (y/n) ");
  LongWork work;
  if (!work.Begin([&](const FileLines& f) { return FanSize(f, false, answers.closePoly); }))
    return 1;
  LineBuffer line;
  bool read = NextDataLine(line, Comments::Copy);
  if (read) ReadNode(line, answers.is3D, &pd->x1, &pd->y1, &pd->z1);
  if (!read || !WriteFan(line, answers)) {
    TooFewNodes();
    return 1;
  }
  return CloseCoordFile() ? 0 : 1;
}

int ConstPoly2() {
  double xTotal = 0, yTotal = 0, zTotal = 0;
  long long numNodes = 0;
  if (!OpenCoordFile()) return 1;
  PolyAnswers answers = AskPolyAnswers("Do you want to close the Polygon (y/n)");
  LongWork work;
  if (!work.Begin([&](const FileLines& f) { return FanSize(f, true, answers.closePoly); }))
    return 1;
  LineBuffer line;
  while (NextDataLine(line, Comments::Skip)) {
    ++numNodes;
    ReadNode(line, answers.is3D, &pd->x1, &pd->y1, &pd->z1);
    xTotal += pd->x1;
    yTotal += pd->y1;
    if (answers.is3D) zTotal += pd->z1;
  }
  // With no node at all there is no centre; the second pass copies the comments and
  // reports the file as too short.
  if (numNodes > 0) {
    pd->x1 = xTotal / static_cast<double>(numNodes);
    pd->y1 = yTotal / static_cast<double>(numNodes);
    if (answers.is3D) pd->z1 = zTotal / static_cast<double>(numNodes);
  }
  if (!CloseCoordFile() || !OpenCoordFile()) return 1;
  if (!WriteFan(line, answers)) {
    TooFewNodes();
    return 1;
  }
  return CloseCoordFile() ? 0 : 1;
}

void ConstPoly() {
  clrscr();
  HeadingBox(Padded(15, "Construct Complex Polygon", 16), 3);
  if (VerStatus() != 0) return;
  AskCoordFileName();
  std::string comNode = AskWord("Is 1st File Entry the Common Polygon Node (y/n) ");
  int result = (comNode == "y") ? ConstPoly1() : ConstPoly2();
  if (result != 0) return;
  NoteIgnored();
  Print("\nPolygon Creation Complete - Press Enter to Return: ");
  GetKey();
}
