// POV-Ray 3.7 as the renderer of the program's POV files: a file in the first language is read
// in POV-Ray's 1.0 mode, the only one that takes vectors of three numbers without commas; a
// file in the 3.7 language is read as it stands.
#pragma once

#include <string>
#include <vector>

// A picture read back from a binary PPM file, 8 bits per channel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3 bytes, row by row from the top
};

struct PovRender {
  bool ran = false;   // povray could be started
  int status = -1;    // its exit status
  std::string log;    // everything it printed
  std::string fault;  // "" when the picture was written and read back
  Picture picture;
};

// The povray program found on PATH, or "" when it is not installed.
std::string PovrayPath();

enum class PovLanguage { V10, V37 };

// Renders `povFile` (a name in `dir`), written in `language`, at width x height into a PPM
// file in `dir`.
PovRender RenderPov(const std::string& dir, const std::string& povFile, int width, int height,
                    PovLanguage language = PovLanguage::V10);

// The warnings POV-Ray printed while it read a scene, one line each.
std::vector<std::string> ParseWarnings(const std::string& log);

// Reads a binary PPM (P6) file; false with `err` filled when it is not one.
bool ReadPpm(const std::string& path, Picture* picture, std::string* err);

// Pixels that are not black, the colour of POV-Ray's background when a scene sets none.
int CountLitPixels(const Picture& picture);
// Pixels with a channel above `level` (0 to 255).
int CountPixelsBrighterThan(const Picture& picture, int level);
