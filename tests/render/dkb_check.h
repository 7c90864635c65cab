// A checker of the DKB 2.12 scene language as the DKB-derived readers took it: no DKB
// renderer can be had, so the DKB scene files the program writes are checked by this.
#pragma once

#include <string>

// Reads a whole DKB scene file. Returns "" when it is well formed, otherwise the first
// fault found, as "line N: what is wrong".
std::string CheckDkbScene(const std::string& text);
