// The Add menu's forms: each reads one primitive's values and writes its statement.
#pragma once

void CalcCube();
void CalcSph();
void CalcCyl();
void CalcXCyl();
void CalcYCyl();
void CalcZCyl();
void CalcCone();
void CalcXCone();
void CalcYCone();
void CalcZCone();
void CalcPyram();
// The pyramid form's statement: odAPyram's result, after the refusal of a DKB scene file,
// which DKBTrace has no pyramid for, is shown and its key taken.
int AddPyramid();
void CalcTri();
void CalcView();
void CalcLight();
