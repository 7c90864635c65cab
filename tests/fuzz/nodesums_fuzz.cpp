// Fuzzes the block reading of a coordinate file's node sums against a reading line by line:
// the same count, the same sums bit for bit, the same number that stops it on the same line,
// the same comment lines copied, whatever the size of the blocks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/ondrel.h"
#include "construct/coordfile.h"
#include "odlib/odlib.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "broken: %s\n", what);
  abort();
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string FuzzPath() {
  return "/tmp/ondrel-fuzz-" + std::to_string(getpid()) + ".nodes";
}

struct RemoveAtExit {
  ~RemoveAtExit() { std::remove(FuzzPath().c_str()); }
} removeAtExit;

struct Outcome {
  NodeSums sums;
  std::optional<CoordNumberNotFinite> bad;
  std::string copied;
};

template <typename Read>
Outcome Reading(Read read) {
  pf->FileIn = FuzzPath();
  Require(OpenCoordFile(), "open the coordinate file");  // counts its lines from 1 again
  size_t head = pf->out.Buffer().size();
  Outcome outcome;
  try {
    outcome.sums = read();
  } catch (const CoordNumberNotFinite& bad) {
    outcome.bad = bad;
  }
  outcome.copied = pf->out.Buffer().substr(head);
  pf->in.reset();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static POVData records{};
  static POVFile file;
  pd = &records;
  pf = &file;
  InitState();
  if (size == 0) return 0;
  bool is3D = (data[0] & 1) != 0;
  Comments comments = (data[0] & 2) != 0 ? Comments::CopyClosed : Comments::Skip;
  size_t block = 2 + (data[0] >> 2);  // 2 to 65 bytes: many blocks, a line across several
  std::FILE* f = std::fopen(FuzzPath().c_str(), "wb");
  Require(f && std::fwrite(data + 1, 1, size - 1, f) == size - 1, "write input");
  std::fclose(f);
  pf->FileFormat = "POV";
  pf->FileName = "/dev/null";
  Require(odSFile() == 0 && odAInc() == 0, "open /dev/null");
  Outcome expected = Reading([&] {
    NodeSums sums;
    LineBuffer line;
    while (NextDataLine(line, comments)) {
      ++sums.count;
      double x = 0, y = 0, z = 0;
      ReadNode(line, is3D, &x, &y, &z);
      sums.x += x;
      sums.y += y;
      sums.z += z;
    }
    return sums;
  });
  for (size_t each : {block, kNodeBlock}) {
    Outcome got = Reading([&] { return SumNodes(is3D, comments, each); });
    Require(got.sums.count == expected.sums.count, "the number of nodes");
    Require(SameBits(got.sums.x, expected.sums.x) && SameBits(got.sums.y, expected.sums.y) &&
                SameBits(got.sums.z, expected.sums.z),
            "the sums, bit for bit");
    Require(got.bad.has_value() == expected.bad.has_value(), "a number that is not finite");
    if (got.bad) {
      Require(got.bad->line == expected.bad->line, "the line of the number");
      Require(got.bad->text == expected.bad->text, "the token of the number");
    }
    Require(got.copied == expected.copied, "the comment lines copied");
  }
  Require(odEFile() == 0, "the scene file is closed whole");
  return 0;
}
