#include "odlib/b.h"

#include "odlib/a.h"
