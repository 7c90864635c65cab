// The program's state for one input of a fuzzer: the records every fuzzer runs on, set
// back to how the program starts.
#pragma once

#include "app/ondrel.h"

inline void FreshState() {
  static POVData records{};
  static POVFile file;
  pd = &records;
  pf = &file;
  InitState();
}
