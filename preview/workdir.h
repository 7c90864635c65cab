// The one folder the preview keeps its files in, under $TMPDIR or /tmp.
#pragma once

#include <string>

// The folder, made at its first use; "" with the reason in `err` when it cannot be made.
std::string PreviewFolder(std::string* err);
// Removes every file in it, leaving the folder for the next picture.
void EmptyPreviewFolder();
// Removes the folder and everything in it; at the end of the run.
void RemovePreviewFolder();
