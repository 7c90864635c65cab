// One half of a cycle: a includes b.
#include "odlib/b.h"
