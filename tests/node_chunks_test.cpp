// The coordinate file read in chunks for a mesh2 block: whatever the size of the chunks, the
// nodes, comment lines, sums, bad numbers and block bytes of the line-by-line reading.
#include "construct/node_chunks.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/outline.h"
#include "odlib/mesh_writer.h"
#include "support/harness.h"
#include "support/line_by_line.h"
#include "support/mesh2_block.h"
#include "support/text_choices.h"

namespace {

const std::vector<size_t> kChunks = {1, 2, 3, 7, 64, kNodeChunk};

// The chunk sizes a text is read in: a text of more than one default chunk is not read in
// chunks of a few bytes, a hundred thousand of them.
std::vector<size_t> ChunksFor(const std::string& text) {
  if (text.size() <= kNodeChunk) return kChunks;
  return {64, 4096, kNodeChunk};
}

// A scene file open as POV 3.7 with an object started, and the coordinate file `text`.
struct ChunkRun {
  StateFixture state;
  std::string path, head;

  explicit ChunkRun(const std::string& text, const std::string& answers = "") {
    path = state.Dir().File("coords.txt");
    WriteFile(path, text);
    if (!answers.empty()) state.UseInput(path + "\n" + answers);
    state.OpenScene("POV 3.7");
    state.file.PovLevel = "3.7";
    state.file.ObjStat = "ON";
    state.file.FileIn = path;
    head = state.Scene();
  }
  std::string Written() { return state.Scene().substr(head.size()); }
};

// The line-by-line reading of `text`: every node's x, y and z, their sums, the comment lines
// it copied.
struct OldReading {
  std::vector<double> values;
  NodeSums sums;
  std::string copied;
};

OldReading ReadLineByLine(const std::string& text, bool is3D, Comments comments) {
  ChunkRun run(text);
  EXPECT_TRUE(OpenCoordFile());
  OldReading old;
  old.sums = LineByLine(is3D, comments, &old.values);
  old.copied = run.Written();
  return old;
}

void ExpectSameSums(const NodeSums& got, const NodeSums& expected) {
  EXPECT_EQ(got.count, expected.count);
  EXPECT_EQ(std::bit_cast<uint64_t>(got.x), std::bit_cast<uint64_t>(expected.x));
  EXPECT_EQ(std::bit_cast<uint64_t>(got.y), std::bit_cast<uint64_t>(expected.y));
  EXPECT_EQ(std::bit_cast<uint64_t>(got.z), std::bit_cast<uint64_t>(expected.z));
}

// `text` with data lines added so that the next line begins at byte `offset`.
std::string PadTo(std::string text, size_t offset) {
  while (text.size() < offset) {
    size_t room = offset - text.size();
    if (room < 3) {
      text += '\n';
      continue;
    }
    text += '7';
    text.append(room - 3, ' ');
    text += "8\n";
  }
  return text;
}

// Lines of every length and kind, about `bytes` of them: numbers of very different sizes (so
// that sums in another order differ), comment lines closed and open, blank lines, CRLF line
// ends, NUL bytes, lines padded to thousands of bytes and, every `longEvery` bytes, a line
// longer than the default chunk.
std::string VariedFile(size_t bytes, unsigned seed, size_t longEvery = 0) {
  std::string text;
  TextChoices choices(seed);
  size_t nextLong = longEvery;
  while (text.size() < bytes) {
    if (longEvery != 0 && text.size() >= nextLong) {
      text +=
          "-3.5" + std::string(kNodeChunk + 5000, ' ') + "2.25\t" + std::string(900, ',') + "9\n";
      nextLong += longEvery;
      continue;
    }
    unsigned kind = choices.Next() % 20;
    char buf[200];
    double abc[3];
    choices.Numbers(abc);
    const double a = abc[0], b = abc[1], c = abc[2];
    switch (kind) {
      case 0:
        text += "/* comment " + std::to_string(text.size()) + " */\n";
        break;
      case 1:
        text += "/* open /* " + std::to_string(choices.Next()) + "\r\n";
        break;
      case 2:
        text += "\n";
        break;
      case 3:
        text += " /* a data line */ 4 5\n";
        break;
      case 4:
        text += std::string("7 8\0 9\n", 7);
        break;
      case 5:
        std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f\r\n", a, b, c);
        text += buf;
        break;
      case 6:
        std::snprintf(buf, sizeof buf, "%g", a);
        text += buf + std::string(choices.Next() % 600, ' ');
        std::snprintf(buf, sizeof buf, "%.6e %.17g\n", b, c);
        text += buf;
        break;
      case 7:
        std::snprintf(buf, sizeof buf, "%g %g\n", a, b);
        text += buf;
        break;
      default:
        std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g\n", a, b, c);
        text += buf;
    }
  }
  return text;
}

// A construction whose mesh2 block comes from the chunks: its answers to the construction's
// questions, and the same mesh as the construction builds it.
enum class Form { FanAroundFirst, FanAroundCentre, Extrusion };

struct Shape {
  std::string what;
  Form form;
  bool is3D;
  bool close;
  double plane;  // a fan's z of a 2D file; an extrusion's top of a 2D file
  double below;  // an extrusion's bottom (2D) or offset of its bottom (3D)
  void (*operation)();
  std::string answers;

  bool Flat() const { return form == Form::Extrusion && (is3D ? below == 0 : plane == below); }
  bool TwoPoints() const { return form == Form::Extrusion && !Flat(); }
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"fan around the first node, 2D, closed", Form::FanAroundFirst, false, true, 5, 0, ConstPoly,
       "y\nn\n5\ny\nk"},
      {"fan around the first node, 3D, open", Form::FanAroundFirst, true, false, 0, 0, ConstPoly,
       "y\ny\nn\nk"},
      {"fan around the centre, 2D, closed", Form::FanAroundCentre, false, true, -0.5, 0, ConstPoly,
       "n\nn\n-0.5\ny\nk"},
      {"fan around the centre, 3D, open", Form::FanAroundCentre, true, false, 0, 0, ConstPoly,
       "n\ny\nn\nk"},
      {"extrusion 2D, closed", Form::Extrusion, false, true, 1, -0.5, ConstExt, "n\n1\n-0.5\ny\nk"},
      {"extrusion 2D of no depth", Form::Extrusion, false, true, 2, 2, ConstExt, "n\n2\n2\ny\nk"},
      {"extrusion 3D, open", Form::Extrusion, true, false, 0, -2, ConstExt, "y\n-2\nn\nk"},
  };
  return shapes;
}

// The mesh of `shape` as NodeChunks takes it, built from the shape's own rules.
NodeMesh MeshOf(const Shape& s) {
  NodeMesh mesh;
  mesh.points.is3D = s.is3D;
  mesh.points.plane = s.plane;
  if (s.form != Form::Extrusion) {
    long first = s.form == Form::FanAroundFirst ? 1 : 0;
    bool close = s.close;
    mesh.counts = [first, close](long nodes) {
      long outline = nodes - first;
      long faces = outline - 1 + (close && outline >= 2 ? 1 : 0);
      return MeshCounts{outline + 1, faces < 0 ? 0 : faces};
    };
    mesh.faces = [](const MeshCounts& counts) -> FaceRule {
      long outline = counts.points - 1;
      return [outline](long k, long* abc) {
        abc[0] = 0;
        abc[1] = k + 1 < outline ? k + 1 : 1;
        abc[2] = k + 1 < outline ? k + 2 : outline;
      };
    };
    mesh.fewestNodes = first + 1;
    return mesh;
  }
  bool flat = s.Flat(), close = s.close;
  mesh.points.twoPoints = !flat;
  mesh.points.belowRelative = s.is3D;
  mesh.points.below = s.below;
  mesh.counts = [flat, close](long nodes) {
    long walls = nodes - 1 + (close && nodes >= 2 ? 1 : 0);
    return MeshCounts{nodes * (flat ? 1 : 2), flat || walls < 0 ? 0 : 2 * walls};
  };
  mesh.faces = [](const MeshCounts& counts) -> FaceRule {
    long nodes = counts.points / 2;
    return [nodes](long k, long* abc) {
      long p = 2 * (k / 2), n = 2 * (k / 2 + 1 < nodes ? k / 2 + 1 : 0);
      abc[0] = k % 2 == 0 ? p : n + 1;
      abc[1] = n;
      abc[2] = p + 1;
    };
  };
  return mesh;
}

using Vector = std::array<double, 3>;

// What a shape's block holds, worked out here from the nodes of the line-by-line reading.
struct ExpectedMesh {
  std::string comments;
  std::vector<Vector> points;
  std::vector<std::array<long, 3>> faces;

  std::string Text() const {
    if (faces.empty()) return comments;
    std::vector<std::string> p, f;
    for (const Vector& v : points) p.push_back(Entry(v));
    for (const auto& abc : faces) f.push_back(FaceEntry(abc));
    return comments + "\tmesh2 {\n" + Mesh2ListText("vertex_vectors", p) +
           Mesh2ListText("face_indices", f) + "\t}\n";
  }
  // Built by appending: GCC 12 takes the strings added with + here for overlapping copies.
  static std::string FaceEntry(const std::array<long, 3>& abc) {
    std::string entry(1, '<');
    entry.append(std::to_string(abc[0])).append(",").append(std::to_string(abc[1]));
    entry.append(",").append(std::to_string(abc[2])).append(">");
    return entry;
  }
  static std::string Entry(const Vector& v) { return Mesh2PointText(v[0], v[1], v[2]); }
};

ExpectedMesh Expected(const OldReading& old, const Shape& s) {
  ExpectedMesh mesh;
  mesh.comments = old.copied;
  const long nodes = static_cast<long>(old.values.size() / 3);
  auto node = [&](long i) {
    const double* v = &old.values[3 * static_cast<size_t>(i)];
    return Vector{v[0], v[1], s.is3D ? v[2] : s.plane};
  };
  if (s.form == Form::Extrusion) {
    for (long i = 0; i < nodes; ++i) {
      Vector top = node(i);
      mesh.points.push_back(top);
      if (s.TwoPoints())
        mesh.points.push_back({top[0], top[1], s.is3D ? top[2] + s.below : s.below});
    }
    if (s.Flat()) return mesh;
    auto wall = [&](long p, long n) {
      mesh.faces.push_back({2 * p, 2 * n, 2 * p + 1});
      mesh.faces.push_back({2 * n + 1, 2 * n, 2 * p + 1});
    };
    for (long i = 0; i + 1 < nodes; ++i) wall(i, i + 1);
    if (s.close && nodes >= 2) wall(nodes - 1, 0);
    return mesh;
  }
  if (s.form == Form::FanAroundCentre) {
    if (nodes == 0) return mesh;
    double n = static_cast<double>(nodes);
    mesh.points.push_back({old.sums.x / n, old.sums.y / n, s.is3D ? old.sums.z / n : s.plane});
  }
  for (long i = 0; i < nodes; ++i) mesh.points.push_back(node(i));
  long outline = static_cast<long>(mesh.points.size()) - 1;
  for (long k = 1; k < outline; ++k) mesh.faces.push_back({0, k, k + 1});
  if (s.close && outline >= 2) mesh.faces.push_back({0, 1, outline});
  return mesh;
}

// What the construction writes: the fan's block, or, where the fan would not fill its outline,
// the outline's own triangles of its nodes.
ExpectedMesh ExpectedConstruction(const OldReading& old, const Shape& s) {
  ExpectedMesh fan = Expected(old, s);
  if (s.form == Form::Extrusion) return fan;
  bool aroundFirst = s.form == Form::FanAroundFirst;
  std::vector<MeshPoint> nodes;
  for (size_t i = 0; i + 2 < old.values.size(); i += 3) {
    nodes.push_back({old.values[i], old.values[i + 1], s.is3D ? old.values[i + 2] : s.plane});
  }
  if (nodes.empty()) return fan;
  FanShape shape = aroundFirst ? (s.close ? FanShape::FirstNode : FanShape::FirstNodeOpen)
                               : (s.close ? FanShape::Centre : FanShape::CentreOpen);
  const Vector& c = fan.points.front();
  OutlineFill fill = FillOutline(shape, {c[0], c[1], c[2]}, nodes);
  if (fill.fill != Fill::Triangles) return fan;
  ExpectedMesh mesh;
  mesh.comments = old.copied;
  for (const MeshPoint& p : nodes) mesh.points.push_back({p.x, p.y, p.z});
  for (const auto& t : fill.triangles) mesh.faces.push_back(t);
  return mesh;
}

// The shape's block written by NodeChunks of `chunk` bytes, as the construction drives it.
std::string ChunkedMesh(const std::string& text, const Shape& s, size_t chunk) {
  ChunkRun run(text);
  EXPECT_TRUE(OpenCoordFile());
  NodeChunks chunks(chunk);
  EXPECT_TRUE(chunks.Usable());
  bool centre = s.form == Form::FanAroundCentre;
  NodeSums sums = chunks.Count(s.is3D, Comments::CopyClosed, centre);
  MeshPoint c{0, 0, s.plane};
  if (centre && sums.count > 0) {
    double n = static_cast<double>(sums.count);
    c = {sums.x / n, sums.y / n, s.is3D ? sums.z / n : s.plane};
  }
  chunks.WriteBlock(MeshOf(s), centre ? &c : nullptr);
  EXPECT_TRUE(CloseCoordFile());
  return run.Written();
}

// The construction itself, on its default chunks.
std::string ConstructionMesh(const std::string& text, const Shape& s) {
  ChunkRun run(text, s.answers);
  s.operation();
  EXPECT_FALSE(run.state.file.in);
  return run.Written();
}

struct Text {
  std::string what, text;
};

// Coordinate texts whose lines, comment lines and line ends stand across, at and around the
// edges of the chunks.
std::vector<Text> EdgeTexts() {
  const std::string nul("3 4\0 5\n", 7);
  std::vector<Text> rows = {
      {"short lines of every length",
       "1 2\n-3.25 4.5 6\n0.125,-7\n10 20 30\n1 1\n2 2\n"
       "123456.789 -0.000001 42\n8 9\n"},
      {"a line longer than several chunks",
       "1 2\n" + std::string(300, ' ') + "12.5 " + std::string(200, ' ') + "-4 9\n5 6\n"},
      {"comment lines longer than several chunks, closed and open",
       "1 2\n/* " + std::string(200, 'x') + " */\n3 4\n/* " + std::string(150, 'y') + "\n5 6\n"},
      {"a NUL byte inside data lines and a comment line",
       "1 2\n" + nul + std::string("6\0x 7 8\n", 8) + std::string("/* a\0b */\n", 10) + "9 10\n"},
      {"CRLF line ends", "1 2\r\n/* closed */\r\n/* open\r\n3 4 5\r\n\r\n6,7\r\n"},
      {"no final line end after a data line", "1 2\n3 4 5\n6 7"},
      {"no final line end after an open comment line", "1 2\n3 4\n/* last"},
      {"no final line end after a closed comment line", "1 2\n3 4\n/* last */"},
      {"blank lines", "\n\n1 2\n\n\n3 4\n\n"},
      {"a data line that begins with a blank before the marker", "1 2\n /* data */ 3 4\n5 6\n"},
      {"an empty file", ""},
      {"only comment lines", "/* a */\n/* b\n/* c */"},
      {"one node", "/* a */\n4 5 6\n"},
      {"two nodes", "4 5 6\n/* b\n7 8 9\n"},
  };
  // Each kind of line beginning a byte before, at, and a byte after the edges of 64 bytes,
  // and with its marker or its line end cut by them.
  const Text kinds[] = {{"a closed comment line", "/* c */\n"},
                        {"an open comment line", "/* open /* c\n"},
                        {"a data line", "-1.5 2.75 3\n"},
                        {"a CRLF data line", "9,8,7\r\n"},
                        {"a blank line", "\n"},
                        {"a data line with a NUL byte", nul}};
  for (const Text& kind : kinds) {
    for (int delta : {-2, -1, 0, 1}) {
      std::string text = "/* head */\n1 2\n";
      for (size_t edge : {size_t{64}, size_t{128}, size_t{192}}) {
        text = PadTo(text, static_cast<size_t>(static_cast<long>(edge) + delta)) + kind.text;
      }
      rows.push_back({kind.what + " at an edge " + std::to_string(delta), text + "5 6\n"});
    }
  }
  // The same about the edge of the default chunk, the later lines read by several threads.
  std::string large = VariedFile(kNodeChunk - 200, 17);
  for (const Text& kind : kinds) large = PadTo(large, kNodeChunk - 1) + kind.text;
  large += VariedFile(kNodeChunk - 1000, 23);
  for (const Text& kind : kinds) large = PadTo(large, 2 * kNodeChunk) + kind.text;
  rows.push_back({"lines of every kind about the edges of the default chunk", large + "1 2"});
  return rows;
}

TEST(NodeChunks, CountTheNodesCommentsAndSumsOfTheLineByLineReadingWhateverTheChunks) {
  for (const Text& row : EdgeTexts()) {
    for (bool is3D : {false, true}) {
      for (Comments comments : {Comments::CopyClosed, Comments::Copy, Comments::Skip}) {
        OldReading old = ReadLineByLine(row.text, is3D, comments);
        NodeSums blocks;
        {
          ChunkRun run(row.text);
          ASSERT_TRUE(OpenCoordFile());
          blocks = SumNodes(is3D, comments);
        }
        for (size_t chunk : ChunksFor(row.text)) {
          for (bool sum : {false, true}) {
            SCOPED_TRACE(row.what + (is3D ? ", 3D" : ", 2D") + ", comments " +
                         std::to_string(static_cast<int>(comments)) + ", chunk " +
                         std::to_string(chunk) + (sum ? ", sums" : ""));
            ChunkRun run(row.text);
            ASSERT_TRUE(OpenCoordFile());
            NodeChunks chunks(chunk);
            ASSERT_TRUE(chunks.Usable());
            NodeSums got = chunks.Count(is3D, comments, sum);
            EXPECT_EQ(run.Written(), old.copied);
            if (sum) {
              ExpectSameSums(got, old.sums);
              ExpectSameSums(got, blocks);
            } else {
              EXPECT_EQ(got.count, old.sums.count);
            }
          }
        }
      }
    }
  }
}

TEST(NodeChunks, BlocksOfEveryChunkSizeAreTheConstructionsBytes) {
  for (const Text& row : EdgeTexts()) {
    for (const Shape& s : Shapes()) {
      SCOPED_TRACE(row.what + ", " + s.what);
      OldReading old = ReadLineByLine(row.text, s.is3D, Comments::CopyClosed);
      const std::string expected = Expected(old, s).Text();
      EXPECT_EQ(ConstructionMesh(row.text, s), ExpectedConstruction(old, s).Text());
      for (size_t chunk : ChunksFor(row.text)) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        EXPECT_EQ(ChunkedMesh(row.text, s, chunk), expected);
      }
    }
  }
}

// Parts that keep the x and y of their runs, ready once `readyAfter` nodes are joined.
class XYParts : public NodeRunParts {
 public:
  explicit XYParts(size_t readyAfter) : readyAfter_(readyAfter) {}
  void Begin(size_t slots) override {
    runs_.assign(slots, {});
    ++begun;
  }
  bool Ready() override { return joined.size() >= 2 * readyAfter_; }
  int Wanted(int) const override { return 2; }
  void Part(size_t slot, const double* nodes, size_t count, int width) override {
    ASSERT_LT(slot, runs_.size());
    // A run may come in pieces, in its order.
    for (size_t i = 0; i < count; ++i) {
      runs_[slot].push_back(nodes[i * static_cast<size_t>(width)]);
      runs_[slot].push_back(nodes[i * static_cast<size_t>(width) + 1]);
    }
  }
  void Join(size_t slot) override {
    ASSERT_LT(slot, runs_.size());
    joined.insert(joined.end(), runs_[slot].begin(), runs_[slot].end());
    runs_[slot].clear();
  }

  std::vector<double> joined;
  int begun = 0;

 private:
  size_t readyAfter_;
  std::vector<std::vector<double>> runs_;
};

// The nodes the points' reading hands its parts, those before the parts are ready taken by
// Prime: joined in order, they are the x and y of the line-by-line reading's nodes, and the
// block is the same bytes as without them.
TEST(NodeChunks, ThePointsReadingsPartsJoinedInOrderAreTheNodes) {
  for (const Text& row : EdgeTexts()) {
    for (const Shape& s : Shapes()) {
      if (s.form == Form::Extrusion) continue;
      OldReading old = ReadLineByLine(row.text, s.is3D, Comments::CopyClosed);
      std::vector<double> xy;
      for (size_t i = 0; i + 2 < old.values.size(); i += 3) {
        xy.insert(xy.end(), {old.values[i], old.values[i + 1]});
      }
      const std::string expected = Expected(old, s).Text();
      for (size_t chunk : ChunksFor(row.text)) {
        for (size_t readyAfter : {size_t{0}, size_t{3}, size_t{1} << 30}) {
          SCOPED_TRACE(row.what + ", " + s.what + ", chunk " + std::to_string(chunk) +
                       ", ready after " + std::to_string(readyAfter));
          ChunkRun run(row.text);
          ASSERT_TRUE(OpenCoordFile());
          NodeChunks chunks(chunk);
          const bool centre = s.form == Form::FanAroundCentre;
          NodeSums sums = chunks.Count(s.is3D, Comments::CopyClosed, centre);
          MeshPoint c{0, 0, s.plane};
          if (centre && sums.count > 0) {
            double n = static_cast<double>(sums.count);
            c = {sums.x / n, sums.y / n, s.is3D ? sums.z / n : s.plane};
          }
          auto parts = std::make_shared<XYParts>(readyAfter);
          const long long primed = chunks.Prime(*parts);
          EXPECT_EQ(primed, std::min<long long>(static_cast<long long>(readyAfter), sums.count));
          EXPECT_EQ(parts->begun, 1);
          chunks.WriteBlock(MeshOf(s), centre ? &c : nullptr, parts, primed);
          EXPECT_TRUE(CloseCoordFile());
          EXPECT_EQ(run.Written(), expected);
          // A block of no face is not written: its points are not read, so only a block with
          // faces has its joined nodes checked.
          if (Expected(old, s).faces.empty()) continue;
          EXPECT_EQ(parts->joined, xy);
        }
      }
    }
  }
}

// A number beyond a double's range stops the counting at its line, whichever chunk it falls
// in, after the comment lines before it.
TEST(NodeChunks, ANumberBeyondADoubleStopsTheCountAtItsLine) {
  const std::string digits(309, '9');
  const std::string head = "/* a */\n/* open\n1 2\n";  // three lines
  const std::string longLine = "1" + std::string(250, ' ') + "2\n";
  constexpr long kManyComments = 400;  // about 8 kB of comment lines
  std::string manyComments;
  for (long i = 0; i < kManyComments; ++i)
    manyComments += "/* comment " + std::to_string(i) + " */\n";
  struct Row {
    std::string what, text;
    long line;
    std::string token, copied;
  };
  std::vector<Row> rows = {
      {"the first line", "1e400 2\n/* after */\n", 1, "1e400", ""},
      {"a token that begins at an edge", PadTo(head, 62) + "1 1e400\n/* after */\n3 4\n",
       LinesOf(PadTo(head, 62)) + 1, "1e400", "/* a */\n// open\n"},
      {"a token cut by an edge", PadTo(head, 60) + "1 1e400\n/* after */\n",
       LinesOf(PadTo(head, 60)) + 1, "1e400", "/* a */\n// open\n"},
      {"309 digits over several chunks", PadTo(head, 63) + "1 " + digits + "\n5 6\n",
       LinesOf(PadTo(head, 63)) + 1, digits, "/* a */\n// open\n"},
      {"the y of a line that begins at an edge", PadTo(head, 64) + "2 -1e309\n",
       LinesOf(PadTo(head, 64)) + 1, "-1e309", "/* a */\n// open\n"},
      {"after a comment line at an edge", PadTo(head, 64) + "/* c */\n1e999 0\n",
       LinesOf(PadTo(head, 64)) + 2, "1e999", "/* a */\n// open\n/* c */\n"},
      {"after a line longer than several chunks", head + longLine + "/* d\n" + "3 1e400\n", 6,
       "1e400", "/* a */\n// open\n// d\n"},
      {"the z of a 3D line, CRLF", head + "/* c */\r\n4 5 1e999cm\r\n", 5, "1e999cm",
       "/* a */\n// open\n/* c */\r\n"},
      {"the last line, no line end", head + "2 1e400", 4, "1e400", "/* a */\n// open\n"},
      {"the first of two, chunks apart", head + "1e400 1\n" + PadTo(head, 300) + "1e500 1\n", 4,
       "1e400", "/* a */\n// open\n"},
      {"among data lines of plain numbers only", PadTo("", 150) + "1 1e400\n" + PadTo("", 150),
       LinesOf(PadTo("", 150)) + 1, "1e400", ""},
      {"after more comment text than a chunk's count keeps",
       head + manyComments + "1e400 2\n/* after */\n", 4 + kManyComments, "1e400",
       "/* a */\n// open\n" + manyComments},
  };
  for (const Row& row : rows) {
    OldReading old;
    try {
      old = ReadLineByLine(row.text, true, Comments::CopyClosed);
      ADD_FAILURE() << row.what << ": the line-by-line reading went through";
    } catch (const CoordNumberNotFinite& bad) {
      EXPECT_EQ(bad.line, row.line) << row.what;
      EXPECT_EQ(bad.text, row.token) << row.what;
    }
    for (size_t chunk : kChunks) {
      for (bool sum : {false, true}) {
        SCOPED_TRACE(row.what + ", chunk " + std::to_string(chunk) + (sum ? ", sums" : ""));
        ChunkRun run(row.text);
        ASSERT_TRUE(OpenCoordFile());
        NodeChunks chunks(chunk);
        try {
          chunks.Count(true, Comments::CopyClosed, sum);
          ADD_FAILURE() << "not stopped";
        } catch (const CoordNumberNotFinite& bad) {
          EXPECT_EQ(bad.line, row.line);
          EXPECT_EQ(bad.text, row.token);
        }
        EXPECT_EQ(run.Written(), row.copied);
      }
    }
  }
}

// A 3D node of plain numbers whose bottom the renderer cannot read stops the counting at its
// line, with sums or without, as it stops the line-by-line and the stream's readings. (The
// depth form takes no offset this large: with one it takes, the bottom of a plain node is
// readable.)
TEST(NodeChunks, ABottomTheRendererCannotReadStopsTheCountAtItsLine) {
  const std::string text = "/* a */\n1 2 3\n4 5 6\n";
  auto expectStopped = [](auto&& read) {
    try {
      read();
      ADD_FAILURE() << "not stopped";
    } catch (const CoordNumberNotFinite& bad) {
      EXPECT_EQ(bad.line, 2);
      EXPECT_EQ(bad.why, CoordNumberNotFinite::Why::Computed);
    }
  };
  for (int reading = 0; reading < 2; ++reading) {
    SCOPED_TRACE(reading == 0 ? "line by line" : "stream");
    ChunkRun run(text);
    ASSERT_TRUE(OpenCoordFile());
    CheckBottoms(1e300);
    expectStopped([&] {
      reading == 0 ? LineByLine(true, Comments::CopyClosed) : SumNodes(true, Comments::CopyClosed);
    });
  }
  for (size_t chunk : kChunks) {
    for (bool sum : {false, true}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + (sum ? ", sums" : ""));
      ChunkRun run(text);
      ASSERT_TRUE(OpenCoordFile());
      CheckBottoms(1e300);
      NodeChunks chunks(chunk);
      expectStopped([&] { chunks.Count(true, Comments::CopyClosed, sum); });
      EXPECT_EQ(run.Written(), "/* a */\n");
    }
  }
}

TEST(NodeChunks, AThirdNumberOfA2DLineIsNotRead) {
  const std::string text = "1 2 1e400\n/* c */\n3 4 " + std::string(400, '9') + "\n";
  for (size_t chunk : kChunks) {
    SCOPED_TRACE(chunk);
    ChunkRun run(text);
    ASSERT_TRUE(OpenCoordFile());
    NodeChunks chunks(chunk);
    NodeSums sums = chunks.Count(false, Comments::CopyClosed, true);
    EXPECT_EQ(sums.count, 2);
    EXPECT_EQ(sums.x, 4);
    EXPECT_EQ(sums.y, 6);
    EXPECT_EQ(run.Written(), "/* c */\n");
  }
}

// A file of several MB: counted by several threads, its block formatted by the scene file's
// workers, still the bytes worked out from the line-by-line reading.
TEST(NodeChunks, ALargeFileOfLinesOfEveryLengthGivesTheLineByLineBlock) {
  const std::string text = VariedFile(6 << 20, 41, 2 << 20);
  ASSERT_GT(text.size(), 40 * kNodeChunk);
  for (const Shape& s : Shapes()) {
    if (s.Flat()) continue;
    SCOPED_TRACE(s.what);
    OldReading old = ReadLineByLine(text, s.is3D, Comments::CopyClosed);
    const std::string expected = Expected(old, s).Text();
    ASSERT_GT(expected.size(), 3u << 20);
    ChunkRun run(text, s.answers);
    int before = ThreadCount();
    s.operation();
    EXPECT_GT(ThreadCount(), before + 1);  // the scene file's writer and workers
    std::string mesh = run.Written();
    EXPECT_EQ(mesh.size(), expected.size());
    EXPECT_TRUE(mesh == expected) << mesh.substr(0, 400);
  }
  // Chunks of another size cut the same file elsewhere.
  const Shape& s = Shapes()[2];
  const std::string expected =
      Expected(ReadLineByLine(text, s.is3D, Comments::CopyClosed), s).Text();
  for (size_t chunk : {size_t{4000}, size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    EXPECT_TRUE(ChunkedMesh(text, s, chunk) == expected);
  }
}

// Between the counting and the block the file changes: the block keeps the counts, whole.
TEST(NodeChunks, AFileChangedAfterItsCountStillGivesAWholeBlock) {
  // A comment line, then the 60 nodes "100 0.5" to "159 59.5", node i on line i + 2.
  std::string text = "/* c */\n";
  for (int i = 0; i < 60; ++i) text += std::to_string(100 + i) + " " + std::to_string(i) + ".5\n";
  const std::string shrunk = text.substr(0, text.find("130 "));  // 30 nodes kept
  // The text with the line of node `i` changed to hold 1e400, the same length as before.
  auto bad = [](std::string changed, int i) {
    size_t at = changed.find("\n" + std::to_string(100 + i) + " ") + 1;
    changed.replace(at, 8, "1e400 1 ");
    return changed;
  };
  ASSERT_EQ(bad(text, 40).size(), text.size());
  struct Row {
    std::string what, changed;
    long keptNodes;  // the nodes read as counted, from the first
    long badLine;    // the line named by the CoordNumberNotFinite thrown, or 0
  };
  const Row rows[] = {{"shrunk to its first lines", shrunk, 30, 0},
                      {"shrunk to nothing", "", 0, 0},
                      {"grown", text + "1 2\n3 4\n/* more */\n", 60, 0},
                      {"a line holding 1e400", bad(text, 40), 40, 42},
                      {"two lines holding 1e400, far apart", bad(bad(text, 45), 5), 5, 7}};
  for (const Row& row : rows) {
    for (const Shape& s : Shapes()) {
      if (s.Flat()) continue;
      const ExpectedMesh expected = Expected(ReadLineByLine(text, s.is3D, Comments::CopyClosed), s);
      const size_t perNode = s.TwoPoints() ? 2 : 1;
      const size_t kept =
          static_cast<size_t>(row.keptNodes) * perNode + (s.form == Form::FanAroundCentre ? 1 : 0);
      for (size_t chunk : {size_t{7}, size_t{64}, kNodeChunk}) {
        SCOPED_TRACE(row.what + ", " + s.what + ", chunk " + std::to_string(chunk));
        ChunkRun run(text);
        ASSERT_TRUE(OpenCoordFile());
        NodeChunks chunks(chunk);
        bool centre = s.form == Form::FanAroundCentre;
        NodeSums sums = chunks.Count(s.is3D, Comments::CopyClosed, centre);
        ASSERT_EQ(sums.count, 60);
        MeshPoint c{sums.x / 60, sums.y / 60, s.is3D ? sums.z / 60 : s.plane};
        WriteFile(run.path, row.changed);
        std::optional<CoordNumberNotFinite> thrown;
        try {
          EXPECT_TRUE(chunks.WriteBlock(MeshOf(s), centre ? &c : nullptr));
        } catch (const CoordNumberNotFinite& e) {
          thrown = e;
        }
        // Thrown or not, the block is there whole, its counts those of the counting.
        std::string scene = run.Written();
        Mesh2 block;
        ASSERT_EQ(ReadMesh2(scene, &block), "") << scene;
        ASSERT_TRUE(scene.ends_with("\t  }\n\t}\n")) << scene;
        ASSERT_EQ(CountFault(block), "") << scene;
        EXPECT_EQ(scene.substr(0, scene.find("\tmesh2")), "/* c */\n");
        ASSERT_EQ(block.pointCount, static_cast<long>(expected.points.size()));
        ASSERT_EQ(block.faceCount, static_cast<long>(expected.faces.size()));
        for (size_t i = 0; i < expected.faces.size(); ++i) {
          EXPECT_EQ(block.faceTexts[i], ExpectedMesh::FaceEntry(expected.faces[i]));
        }
        ASSERT_EQ(thrown.has_value(), row.badLine != 0);
        if (thrown) {
          EXPECT_EQ(thrown->line, row.badLine);
          EXPECT_EQ(thrown->text, "1e400");
          // The nodes before it as they were, its own points origins.
          for (size_t i = 0; i < kept; ++i) {
            EXPECT_EQ(block.pointTexts[i], ExpectedMesh::Entry(expected.points[i])) << i;
          }
          for (size_t i = kept; i < kept + perNode; ++i) {
            EXPECT_EQ(block.pointTexts[i], "<0,0,0>") << i;
          }
          EXPECT_TRUE(CloseCoordFile());  // no read error kept
          continue;
        }
        ExpectedMesh origins = expected;
        for (size_t i = kept; i < origins.points.size(); ++i) origins.points[i] = {0, 0, 0};
        EXPECT_EQ(scene, origins.Text());
        EXPECT_TRUE(CloseCoordFile());
      }
    }
  }
}

// The same on a file of several MB, whose points the scene file's workers format side by
// side: of two lines changed to hold 1e400, the first is named, though it ends a chunk and
// the other begins the next, which a worker of its own may well read first.
TEST(NodeChunks, ALargeFileChangedAfterItsCountNamesTheFirstBadLine) {
  const long nodes = 400000;
  std::string text;
  for (long i = 0; i < nodes; ++i) text += std::to_string(i) + " " + std::to_string(i) + ".5\n";
  const size_t edge = 28 * kNodeChunk;
  const size_t second = text.find('\n', edge - 1) + 1;  // the first line of the next chunk
  const size_t first = text.rfind('\n', second - 2) + 1;
  const long firstNode = LinesOf(text.substr(0, first));
  std::string changed = text;
  for (size_t at : {first, second}) changed.replace(at, 7, "1e400 1");
  ASSERT_EQ(changed.size(), text.size());
  ASSERT_LT(first, edge);
  ASSERT_GE(second, edge);
  const Shape& s = Shapes()[0];  // the fan around the first node, 2D
  const ExpectedMesh expected = Expected(ReadLineByLine(text, s.is3D, Comments::CopyClosed), s);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ChunkRun chunkRun(text);
    ASSERT_TRUE(OpenCoordFile());
    NodeChunks chunks;
    ASSERT_EQ(chunks.Count(false, Comments::CopyClosed, false).count, nodes);
    WriteFile(chunkRun.path, changed);
    try {
      chunks.WriteBlock(MeshOf(s), nullptr);
      ADD_FAILURE() << "nothing thrown";
    } catch (const CoordNumberNotFinite& bad) {
      EXPECT_EQ(bad.line, firstNode + 1);
      EXPECT_EQ(bad.text, "1e400");
    }
    std::string scene = chunkRun.Written();
    Mesh2 block;
    ASSERT_EQ(ReadMesh2(scene, &block), "") << scene.substr(0, 400);
    ASSERT_TRUE(scene.ends_with("\t  }\n\t}\n"));
    ASSERT_EQ(CountFault(block), "");
    ASSERT_EQ(block.pointCount, nodes);
    ASSERT_EQ(block.faceCount, static_cast<long>(expected.faces.size()));
    const size_t bad = static_cast<size_t>(firstNode);
    for (size_t i : {size_t{0}, bad / 2, bad - 1, size_t{nodes - 1}}) {
      EXPECT_EQ(block.pointTexts[i], ExpectedMesh::Entry(expected.points[i])) << i;
    }
    EXPECT_EQ(block.pointTexts[bad], "<0,0,0>");
    EXPECT_EQ(block.pointTexts[bad + 1], "<0,0,0>");
  }
}

}  // namespace
