// The terminal layer reaching up for the writer, which reaches down for another of its files:
// the two folders reach one another though no file reaches itself.
#include "odlib/odlib.h"
