// A PNG file read into its pixels: the one file that uses libpng.
#pragma once

#include <string>
#include <vector>

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // width * height * 4 bytes, row by row from the top
};

// False, with libpng's reason in `err`, when `path` is not a PNG file it can read.
bool ReadPng(const std::string& path, Pixels* pixels, std::string* err);
