// Fuzzes the block reading of a coordinate file's nodes and their sums, and its reading in
// chunks for a mesh2 block, against a reading line by line: the same count, the same nodes and
// sums bit for bit, the comment lines copied in the same places among the nodes, the same
// number that stops it on the same line, the same points in the block, whatever the size of
// the blocks and the chunks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/ondrel.h"
#include "construct/coordfile.h"
#include "construct/node_chunks.h"
#include "odlib/mesh_writer.h"
#include "odlib/odlib.h"
#include "tests/fuzz/fuzz_state.h"
#include "tests/support/line_by_line.h"
#include "tests/support/mesh2_block.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "broken: %s\n", what);
  abort();
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The fuzzer's files in a folder of its own, removed when it ends: the scene file is opened
// again for every input, and each opening keeps the run's file before as NAME~2, NAME~3, ...
struct FuzzFolder {
  FuzzFolder() {
    char name[] = "/tmp/ondrel-fuzz-XXXXXX";
    Require(mkdtemp(name) != nullptr, "make the fuzzer's folder");
    path = name;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
} fuzzFolder;

std::string FuzzPath() {
  return fuzzFolder.path + "/nodes";
}

// The scene file, a file of its own, as a block read in chunks is written out before it ends.
std::string ScenePath() {
  return fuzzFolder.path + "/scene.pov";
}

std::string SceneFrom(long offset) {
  std::string text;
  std::FILE* f = std::fopen(ScenePath().c_str(), "rb");
  Require(f != nullptr && std::fseek(f, offset, SEEK_SET) == 0, "read the scene file");
  char piece[4096];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) text.append(piece, n);
  std::fclose(f);
  return text;
}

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

// A node written into the scene file as it is handed on, its numbers bit for bit, so that the
// scene file shows the nodes and where the comment lines stand among them.
void PutNode(const double* node, int width) {
  char text[80];
  int length = 0;
  for (int i = 0; i < width; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &node[i], sizeof bits);
    length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " %016llx",
                            static_cast<unsigned long long>(bits));
  }
  pf->out.Put(std::string_view(text, static_cast<size_t>(length)));
  pf->out.Put("\n");
}

void Compare(const Outcome& got, const Outcome& expected) {
  Require(got.sums.count == expected.sums.count, "the number of nodes");
  Require(SameBits(got.sums.x, expected.sums.x) && SameBits(got.sums.y, expected.sums.y) &&
              SameBits(got.sums.z, expected.sums.z),
          "the sums, bit for bit");
  Require(got.bad.has_value() == expected.bad.has_value(), "a number that is not finite");
  if (got.bad) {
    Require(got.bad->line == expected.bad->line, "the line of the number");
    Require(got.bad->text == expected.bad->text, "the token of the number");
  }
  Require(got.copied == expected.copied, "the comment lines and nodes written");
}

// The vertex list of a block of the file's nodes as points (z 0 in a 2D file), each point the
// compact text of the numbers the line-by-line reading gives.
std::string ExpectedPoints(const std::vector<double>& values) {
  std::vector<std::string> points;
  for (size_t i = 0; i + 3 <= values.size(); i += 3) {
    points.push_back(Mesh2PointText(values[i], values[i + 1], values[i + 2]));
  }
  return Mesh2ListText("vertex_vectors", points);
}

// The block of the file's nodes read in chunks of `chunk` bytes, points only (one face 0 0 0),
// as the scene file has it once written out.
std::string ChunkedPoints(bool is3D, size_t chunk) {
  pf->FileIn = FuzzPath();
  Require(OpenCoordFile(), "open the coordinate file");
  NodeChunks chunks(chunk);
  NodeSums sums = chunks.Count(is3D, Comments::Skip, false);
  NodeMesh mesh;
  mesh.points.is3D = is3D;
  mesh.counts = [](long nodes) { return MeshCounts{nodes, 1}; };
  mesh.faces = [](const MeshCounts&) {
    return [](long, long* abc) { abc[0] = abc[1] = abc[2] = 0; };
  };
  Require(pf->out.Flush(), "the scene file written");
  struct stat before {};
  Require(stat(ScenePath().c_str(), &before) == 0, "the scene file's size");
  Require(chunks.WriteBlock(mesh, nullptr) == (sums.count > 0), "a block of every node");
  Require(pf->out.Flush(), "the block written");
  pf->in.reset();
  return SceneFrom(static_cast<long>(before.st_size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshState();
  if (size == 0) return 0;
  bool is3D = (data[0] & 1) != 0;
  Comments comments = (data[0] & 2) != 0 ? Comments::CopyClosed : Comments::Skip;
  size_t block = 2 + (data[0] >> 2);  // 2 to 65 bytes: many blocks, a line across several
  std::FILE* f = std::fopen(FuzzPath().c_str(), "wb");
  Require(f && std::fwrite(data + 1, 1, size - 1, f) == size - 1, "write input");
  std::fclose(f);
  pf->FileFormat = "POV";
  pf->FileName = ScenePath();
  Require(odSFile() == 0 && odAInc() == 0, "open the scene file");
  Outcome expected = Reading([&] { return LineByLine(is3D, comments); });
  const int width = is3D ? 3 : 2;
  Outcome expectedNodes = Reading([&] {
    NodeSums seen;
    LineBuffer line;
    while (NextDataLine(line, comments)) {
      double node[3] = {0, 0, 0};
      ReadNode(line, is3D, &node[0], &node[1], &node[2]);
      PutNode(node, width);
      ++seen.count;
    }
    return seen;
  });
  for (size_t each : {block, kNodeBlock}) {
    Compare(Reading([&] { return SumNodes(is3D, comments, each); }), expected);
    Outcome nodes = Reading([&] {
      NodeSums seen;
      ReadNodes(
          is3D, comments,
          [&](const double* run, size_t count) {
            Require(count > 0, "a run of nodes");
            for (size_t i = 0; i < count; ++i) PutNode(run + i * static_cast<size_t>(width), width);
            seen.count += static_cast<long long>(count);
          },
          each);
      return seen;
    });
    Compare(nodes, expectedNodes);
    for (bool sum : {true, false}) {
      Outcome want = expected;
      if (!sum) want.sums.x = want.sums.y = want.sums.z = 0;
      Compare(Reading([&] { return NodeChunks(each).Count(is3D, comments, sum); }), want);
    }
  }
  if (!expected.bad && expected.sums.count > 0) {
    std::vector<double> values;
    Reading([&] { return LineByLine(is3D, Comments::Skip, &values); });
    std::string points = ExpectedPoints(values);
    for (size_t each : {block, kNodeChunk}) {
      std::string written = ChunkedPoints(is3D, each);
      Require(written.compare(0, 9 + points.size(), "\tmesh2 {\n" + points) == 0,
              "the points of the block");
    }
  }
  Require(odEFile() == 0, "the scene file is closed whole");
  return 0;
}
