// The writer, on the terminal.
#include "console/console.h"
