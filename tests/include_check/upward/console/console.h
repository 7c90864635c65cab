// Upward: the terminal layer reaching for the writer above it.
#include "odlib/odlib.h"
