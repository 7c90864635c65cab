// The Construct menu's meshes, built from coordinate files.
#pragma once

void ConstSweep();
void ConstPoly();
void ConstExt();

// The two fans of ConstPoly, which has asked for the file name: around the file's first
// node, or around the mean of all its nodes. 0 when the polygon was written, 1 when the
// file could not be opened or held too few nodes.
int ConstPoly1();
int ConstPoly2();
