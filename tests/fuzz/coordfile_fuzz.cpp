// Fuzzes the coordinate file reader: its lines, comment lines and numbers against a plain
// model, and each construction reading the input as its coordinate file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/ondrel.h"
#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "odlib/odlib.h"
#include "tests/fuzz/fuzz_state.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "broken: %s\n", what);
  abort();
}

bool SameNumber(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The file's lines, each with its line end, the last one also without.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// A token cut out of the line, then the decimal number it begins with (after white space
// that is no delimiter), converted alone.
template <typename T>
T ModelToken(std::string token, T (*convert)(const char*, char**)) {
  size_t at = 0;
  while (at < token.size() && std::isspace(static_cast<unsigned char>(token[at]))) ++at;
  size_t start = at;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
  size_t digits = 0;
  while (at < token.size() && std::isdigit(static_cast<unsigned char>(token[at]))) ++at, ++digits;
  if (at < token.size() && token[at] == '.') {
    ++at;
    while (at < token.size() && std::isdigit(static_cast<unsigned char>(token[at]))) ++at, ++digits;
  }
  if (digits == 0) return 0;
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    size_t exp = at + 1;
    if (exp < token.size() && (token[exp] == '+' || token[exp] == '-')) ++exp;
    if (exp < token.size() && std::isdigit(static_cast<unsigned char>(token[exp]))) {
      while (exp < token.size() && std::isdigit(static_cast<unsigned char>(token[exp]))) ++exp;
      at = exp;
    }
  }
  std::string number = token.substr(start, at - start);
  return convert(number.c_str(), nullptr);
}

template <typename T>
void CheckNumbers(const char* text, T (*convert)(const char*, char**)) {
  std::string copy(text);
  std::vector<T> want;
  char* state = nullptr;
  for (char* token = strtok_r(copy.data(), " ,\t\n", &state); token && want.size() < 3;
       token = strtok_r(nullptr, " ,\t\n", &state))
    want.push_back(ModelToken<T>(token, convert));
  want.resize(3, 0);
  T got[3];
  SplitNumbers(text, got, 3);
  for (int i = 0; i < 3; ++i) Require(SameNumber(got[i], want[i]), "the numbers of a data line");
}

std::string FuzzPath(const char* what) {
  return "/tmp/ondrel-fuzz-" + std::to_string(getpid()) + "." + what;
}

// Removes the coordinate file when the fuzzer ends.
struct RemoveAtExit {
  ~RemoveAtExit() { std::remove(FuzzPath("coords").c_str()); }
} removeAtExit;

void WriteWhole(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Require(f && std::fwrite(text.data(), 1, text.size(), f) == text.size(), "write input");
  std::fclose(f);
}

// Reads the whole file through NextDataLine and checks every line against the model.
void CheckReader(const std::string& text, Comments comments) {
  std::string path = FuzzPath("coords");
  WriteWhole(path, text);
  pf->FileIn = path;
  pf->in.reset(std::fopen(path.c_str(), "r"));
  Require(pf->in != nullptr, "open the coordinate file");
  std::string copied, data;
  for (const std::string& line : Lines(text)) {
    if (line.compare(0, 2, "/*") == 0) {
      copied += line;
    } else {
      data += line;
    }
  }
  size_t head = pf->out.Buffer().size();
  LineBuffer line;
  std::string seen;
  while (NextDataLine(line, comments)) {
    seen += line.Line();
    CheckNumbers<double>(line.Text(), std::strtod);
    CheckNumbers<long double>(line.Text(), std::strtold);
  }
  Require(seen == data, "every data line in its order");
  Require(pf->out.Buffer().substr(head) == (comments == Comments::Copy ? copied : ""),
          "comment lines copied whole, or skipped");
  CloseCoordFile();
}

// The answers of each construction after its file name, and enough keys for every wait.
const char* const kAnswers[] = {
    "360\n8\n0\n\n", "90\n3\n1\n\n",    "-45\n1\n0\n\n", "y\ny\ny\n\n",    "y\nn\n2\nn\n\n",
    "n\ny\nn\n\n",   "n\nn\n-1\ny\n\n", "y\n1.5\ny\n\n", "n\n2\n0\nn\n\n",
};
void (*const kConstruction[])() = {ConstSweep, ConstSweep, ConstSweep, ConstPoly, ConstPoly,
                                   ConstPoly,  ConstPoly,  ConstExt,   ConstExt};

// A POV 3.7 mesh2 block in `text` (when it was not written out yet): each list holds the
// number of entries its count says, one a line, and every index names a point of the block.
void CheckMesh2(const std::string& text) {
  size_t block = text.find("\tmesh2 {\n");
  if (block == std::string::npos) return;
  long points = -1;
  for (size_t at = text.find("\t  ", block); at != std::string::npos && at < text.size();) {
    size_t brace = text.find(" { ", at);
    size_t end = text.find("\t  }\n", at);
    if (brace == std::string::npos || end == std::string::npos) break;
    std::string name = text.substr(at + 3, brace - at - 3);
    long count = std::atol(text.c_str() + brace + 3);
    size_t first = text.find('\n', brace) + 1;
    long entries = 0;
    for (size_t line = first; line < end; line = text.find('\n', line) + 1) {
      ++entries;
      if (name == "face_indices") {
        long a = -1, b = -1, c = -1;
        Require(std::sscanf(text.c_str() + line, "<%ld,%ld,%ld>", &a, &b, &c) == 3, "a face");
        Require(a >= 0 && b >= 0 && c >= 0 && a < points && b < points && c < points,
                "every index names a point");
        Require(a != b && b != c && a != c, "no face names a point twice");
      }
    }
    Require(entries == count, "each list as long as its count");
    if (name == "vertex_vectors") points = count;
    at = end + 5;
    if (text.compare(at, 2, "\t}") == 0) break;
  }
}

int ScriptFd(const std::string& script) {
  int fd = memfd_create("script", 0);
  Require(fd >= 0 && write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size()),
          "script");
  lseek(fd, 0, SEEK_SET);
  return fd;
}

void RunConstruction(int which, const std::string& text) {
  std::string path = FuzzPath("coords");
  WriteWhole(path, text);
  static int screen = open("/dev/null", O_WRONLY);
  int fd = ScriptFd(path + "\n" + kAnswers[which]);
  Console console(fd, screen);
  con = &console;
  pf->Object = "F";
  odSObj();
  size_t before = pf->out.Buffer().size();
  try {
    kConstruction[which]();
  } catch (const InputEnded&) {
    Require(false, "a construction asked for more than its answers");
  } catch (const CoordNumberNotFinite&) {
    pf->in.reset();  // as the menu does before it tells the user
  }
  // Unless the buffer was written out meanwhile: it begins with the head of the file then.
  const std::string& written = pf->out.Buffer();
  if (!written.empty() && written[0] == '#' && written.size() >= before) {
    CheckMesh2(written.substr(before));
  }
  Require(pf->in == nullptr, "the coordinate file is closed at the end");
  Require(pf->ObjStat == "ON", "the object stays open");
  CloseObject();
  con = nullptr;
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshState();
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int mode = (data[0] & 0x7f) % 11;
  pf->FileFormat = (data[0] & 0x80) ? "DKB" : "POV";
  // Every other choice of the first byte writes POV 3.7, whose meshes are mesh2 blocks.
  if ((data[0] & 0x7f) / 11 % 2 == 1) pf->PovLevel = "3.7";
  pf->FileName = "/dev/null";
  Require(odSFile() == 0 && odAInc() == 0, "open /dev/null");
  if (mode < 2) {
    CheckReader(text, mode == 0 ? Comments::Copy : Comments::Skip);
  } else {
    RunConstruction(mode - 2, text);
  }
  Require(odEFile() == 0, "the scene file is closed whole");
  return 0;
}
