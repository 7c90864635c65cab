// The Construct menu's meshes, built from coordinate files.
#pragma once

void ConstSweep();
void ConstPoly();
void ConstExt();

// What ConstPoly tells of the polygon before its completion line.
enum class FillNote { None, Triangulated, CrossesItself };

// The two fans of ConstPoly, which has asked for the file name: around the file's first
// node, or around the mean of all its nodes; an outline the fan would not fill is
// triangulated instead, as `note` then says. 0 when the polygon was written, 1 when the
// file could not be opened or held too few nodes.
int ConstPoly1(FillNote* note);
int ConstPoly2(FillNote* note);
