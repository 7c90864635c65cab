// The one folder the preview keeps its files in, under $TMPDIR or /tmp.
#pragma once

#include <string>

// The folder, made at its first use; "" with the reason in `err` when it cannot be made.
std::string PreviewFolder(std::string* err);
// A folder of its own in it for one picture's files, made empty.
std::string RenderFolder(std::string* err);
// Removes that folder with its files.
void RemoveRenderFolder();
// Removes the folder and everything in it; at the end of the run.
void RemovePreviewFolder();
