// Constructions not yet written: they return to the Construct menu at once.
#include "construct/construct.h"

void ConstSweep() {}
void ConstPoly() {}
void ConstExt() {}
