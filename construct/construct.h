// The Construct menu's meshes, built from coordinate files.
#pragma once

#include <string_view>

void ConstSweep();
void ConstPoly();
void ConstExt();

// A construction's heading: its title centred between so many blanks.
struct ConstructionHeading {
  int before;
  std::string_view title;
  int after;
};
// Clears the screen for the construction's heading and asks for its coordinate file's name,
// which the construction opens when it is ready for it; false, and nothing asked, when the
// guard refuses (it has shown why).
bool StartConstruction(const ConstructionHeading& heading);

// What ConstPoly tells of the polygon before its completion line.
enum class FillNote { None, Triangulated, CrossesItself };

// The two fans of ConstPoly, which has asked for the file name: around the file's first
// node, or around the mean of all its nodes; an outline the fan would not fill is
// triangulated instead, as `note` then says. 0 when the polygon was written, 1 when the
// file could not be opened or held too few nodes.
int ConstPoly1(FillNote* note);
int ConstPoly2(FillNote* note);
