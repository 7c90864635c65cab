// Sideways: a form reaching into the constructions.
#include "construct/construct.h"
