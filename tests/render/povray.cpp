// POV-Ray 3.7 as the renderer of the program's POV files, run in its 1.0 language mode.
#include "render/povray.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/harness.h"

// Finds povray on the PATH, runs it through the shell on one scene, and reads the picture back for
// tests to measure. RenderPov ties the steps together: the command leaves a log and a PPM file in
// the scene's directory, and the picture is read only after the exit status and the log pass. A
// failure is put into words in the result's fault. The remaining functions pick warnings out of a
// log and count bright pixels.
std::string PovrayPath() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry means the current directory.
    std::string candidate = (dir.empty() ? "." : dir) + "/povray";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

namespace {

// +MV1.0 for the first language: in any later mode "< 1.0 -2.0 3.0 >" is read as the
// expression 1.0 - 2.0 followed by a stray number. -D: no display; -V: no progress lines.
std::string PovrayCommand(const std::string& povray, const std::string& dir,
                          const std::string& povFile, const std::string& ppm, int width, int height,
                          PovLanguage language) {
  std::string mode = language == PovLanguage::V10 ? " +MV1.0" : "";
  // The cd comes first, so the scene, picture and log names are relative to dir.
  return "cd '" + dir + "' && '" + povray + "'" + mode + " '+I" + povFile + "' '+O" + ppm +
         "' +FP +W" + std::to_string(width) + " +H" + std::to_string(height) +
         " -D -V > .povray-log 2>&1";
}

}  // namespace

PovRender RenderPov(const std::string& dir, const std::string& povFile, int width, int height,
                    PovLanguage language) {
  PovRender render;
  std::string povray = PovrayPath();
  if (povray.empty()) {
    render.fault = "povray is not installed (make deps installs it)";
    return render;
  }
  std::string ppm = povFile + ".ppm";
  int raw = std::system(PovrayCommand(povray, dir, povFile, ppm, width, height, language).c_str());
  render.ran = true;
  // A death by signal is folded into the status the way shells do it: signal 9 gives 137.
  render.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  render.log = ReadFile(dir + "/.povray-log");
  if (render.status != 0) {
    // The log is searched even after a zero status, so a reported parse error counts as a failure
    // before the picture is looked at.
    render.fault = "povray exited with status " + std::to_string(render.status);
  } else if (render.log.find("Parse Error") != std::string::npos) {
    render.fault = "povray reported a parse error";
  } else {
    ReadPpm(dir + "/" + ppm, &render.picture, &render.fault);
  }
  return render;
}

namespace {

// The next header field of a PPM file: a number after blanks and "#" comment lines.
bool PpmField(std::istream& in, int* value) {
  while (true) {
    // Peeking leaves the first digit in the stream for the number read below.
    int c = in.peek();
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      in.get();
    } else {
      break;
    }
  }
  return static_cast<bool>(in >> *value);
}

}  // namespace

bool ReadPpm(const std::string& path, Picture* picture, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  std::string magic(2, '\0');
  int maxval = 0;
  if (!in.read(magic.data(), 2) || magic != "P6") {
    *err = path + " is not a binary PPM file";
    return false;
  }
  // A maximum of 255 means one byte per channel, which the size computed below relies on.
  if (!PpmField(in, &picture->width) || !PpmField(in, &picture->height) || !PpmField(in, &maxval) ||
      maxval != 255 || picture->width <= 0 || picture->height <= 0) {
    *err = path + " has a PPM header this reader does not take";
    return false;
  }
  in.get();  // the one blank after the header
  // The cast comes before the products, so they are worked out in size_t and not in int.
  picture->rgb.resize(static_cast<size_t>(picture->width) * picture->height * 3);
  if (!in.read(reinterpret_cast<char*>(picture->rgb.data()),
               static_cast<std::streamsize>(picture->rgb.size()))) {
    *err = path + " ends before its last pixel";
    return false;
  }
  return true;
}

std::vector<std::string> ParseWarnings(const std::string& log) {
  std::vector<std::string> warnings;
  std::stringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // A line that holds both phrases is still added once.
    if (line.find("Warning:") != std::string::npos ||
        line.find("Possible Parse Error") != std::string::npos) {
      warnings.push_back(line);
    }
  }
  return warnings;
}

// The brightest channel decides and the level itself does not count: (0, 0, 10) counts at level 9
// but not at 10.
int CountPixelsBrighterThan(const Picture& picture, int level) {
  int count = 0;
  // The bound skips an incomplete pixel at the end and copes with an empty picture.
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
    int brightest = std::max({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]});
    count += brightest > level;
  }
  return count;
}

// At level 0 a single nonzero channel is enough.
int CountLitPixels(const Picture& picture) {
  return CountPixelsBrighterThan(picture, 0);
}
