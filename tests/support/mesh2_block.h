// A mesh2 block of a scene file read back, for the tests of the POV 3.7 meshes.
#pragma once

#include <string>
#include <vector>

#include "odlib/numfmt.h"

struct Vec {
  double x, y, z;
};

// A mesh2 block read back: each list's count as written (-1 for a list it does not have), its
// entries, and the entries' texts as they stand.
struct Mesh2 {
  long pointCount = -1, normalCount = -1, faceCount = -1;
  std::vector<Vec> points, normals;
  std::vector<std::vector<long>> faces;
  std::vector<std::string> pointTexts, faceTexts;
  bool hasNormalIndices = false;
};

// The text of the list `name` of these entries as the program writes it: the count, then the
// entries eight to a line with nothing between them, the last line holding the rest.
inline std::string Mesh2ListText(const std::string& name, const std::vector<std::string>& entries) {
  std::string text = "\t  " + name + " { " + std::to_string(entries.size()) + ",\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    text += entries[i];
    if (i % 8 == 7 || i + 1 == entries.size()) text += "\n";
  }
  return text + "\t  }\n";
}

// The entry of the point (x, y, z) as the program writes it: the compact text of each number.
inline std::string Mesh2PointText(double x, double y, double z) {
  std::string text = "<";
  AppendCompact6(text, x);
  text += ",";
  AppendCompact6(text, y);
  text += ",";
  AppendCompact6(text, z);
  return text + ">";
}

// The one mesh2 block of `scene`; "" when its lists are whole (a count, then "<a,b,c>"
// entries eight to a line with nothing between them, the last line holding the rest), else
// what is wrong with it.
std::string ReadMesh2(const std::string& scene, Mesh2* mesh);

// What is wrong with the block's counts: counts that differ from the entries written, an index
// out of range; "" when nothing.
std::string CountFault(const Mesh2& mesh);

// CountFault, and then what is wrong with the block's structure: no face, a face with two equal
// points (by number or by place), normals that are neither one per point nor unit long.
std::string StructureFault(const Mesh2& mesh);
