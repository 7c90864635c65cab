// The Construct menu's meshes, built from coordinate files.
#pragma once

void ConstSweep();
void ConstPoly();
void ConstExt();
