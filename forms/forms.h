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
void CalcTri();
void CalcView();
void CalcLight();
