// A checker of the DKB 2.12 scene language as the DKB-derived readers took it: no DKB
// renderer can be had, so the DKB scene files the program writes are checked by this.
#pragma once

#include <string>
#include <vector>

// Reads a whole DKB scene file. Returns "" when it is well formed, otherwise the first
// fault found, as "line N: what is wrong".
std::string CheckDkbScene(const std::string& text);
// Reads a whole DKB scene file and adds, for each shape of the declared object `object` (the
// members of its union, intersection or difference, or its one shape), the box it lies in:
// "x LOW..HIGH y LOW..HIGH z LOW..HIGH", or "unknown" where the shape is not followed (a
// turned one, a quartic). Returns "" or the first fault of the file.
std::string DkbShapeBoxes(const std::string& text, const std::string& object,
                          std::vector<std::string>* boxes);
