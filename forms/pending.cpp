// Forms not yet written: they return to the Add menu at once.
#include "forms/forms.h"

void CalcCube() {}
void CalcSph() {}
void CalcCyl() {}
void CalcCone() {}
void CalcPyram() {}
void CalcTri() {}
void CalcView() {}
void CalcLight() {}
