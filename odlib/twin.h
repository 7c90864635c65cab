// A second scene file the writers also write: beside a DKB scene, the same statements in
// POV-Ray 3.7, for a renderer that reads no DKB. Its object state follows the scene file's.
#pragma once

#include <functional>
#include <type_traits>

#include "odlib/odlib.h"

// From now on the statements of a DKB scene also go to `twin`, an open POV 3.7 file;
// nullptr stops that. A twin that fails to be written is closed and let go.
void SetTwin(POVFile* twin);
POVFile* Twin();

// Runs `write` on the twin as on the scene file, leaving the scene's records as they were.
void WriteInTwin(const std::function<void()>& write);

// Runs the writer `write`, and then again on the twin when there is one and the writer has
// written (a writer that returns a number: 0).
template <auto write>
auto Twinned() {
  using Result = decltype(write());
  if constexpr (std::is_void_v<Result>) {
    write();
    if (Twin() != nullptr) WriteInTwin([] { write(); });
  } else {
    Result result = write();
    if (result == 0 && Twin() != nullptr) WriteInTwin([] { write(); });
    return result;
  }
}
