// The lines of a coordinate file in blocks: whichever way the bytes come (in order from a
// stream, in blocks of any size, or by offset in chunks of any size), the same lines, nodes,
// comment lines among them and first bad number with its line.
#include "construct/line_blocks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace {

// What the lines of a whole text held, run by run added up.
struct Tallied {
  uint64_t lines = 0;
  std::vector<double> numbers;
  std::vector<std::pair<uint64_t, std::string>> comments;  // the nodes before each, its text
  long badLine = 0;                                        // 0 when none
  std::string badToken;
};

// Adds the lines of one run; false once a bad number stopped them.
bool TallyRun(char* begin, char* end, int width, Tallied& all) {
  const uint64_t nodesBefore = all.numbers.size() / static_cast<size_t>(width);
  LineTally t = TallyLines(
      begin, end, width, width,
      [&](const char* b, const char* e, uint64_t nodes) {
        all.comments.push_back({nodesBefore + nodes, std::string(b, e)});
      },
      [&](const double* node) { all.numbers.insert(all.numbers.end(), node, node + width); });
  all.lines += t.lines;
  if (!t.bad) return true;
  all.badLine = static_cast<long>(all.lines);
  all.badToken = t.badNumber.text;
  return false;
}

// The text from a stream, in blocks that begin `block` bytes long.
Tallied FromStream(const std::string& text, size_t block, int width) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  Tallied all;
  StreamBlock blocks[2];
  blocks[0].buf.resize(block + 1);
  int error = 0;
  for (int current = 0;; current = 1 - current) {
    StreamBlock& b = blocks[current];
    const bool atEnd = b.Fill(in, &error);
    if (!TallyRun(b.buf.data(), b.buf.data() + b.whole, width, all) || atEnd) break;
    blocks[1 - current].Carry(b);
  }
  std::fclose(in);
  EXPECT_EQ(error, 0);
  return all;
}

// The text from a regular file, in chunks of `chunk` bytes read by offset.
Tallied FromChunks(const std::string& path, size_t size, size_t chunk, int width) {
  const int fd = open(path.c_str(), O_RDONLY);
  Tallied all;
  std::vector<char> buf;
  for (size_t at = 0; at < size; at += chunk) {
    ChunkLines lines = ReadChunkLines({fd, 0, static_cast<off_t>(at), chunk}, buf);
    EXPECT_EQ(lines.error, 0);
    if (!TallyRun(lines.begin, lines.end, width, all)) break;
  }
  close(fd);
  return all;
}

void ExpectSame(const Tallied& got, const Tallied& expected) {
  EXPECT_EQ(got.lines, expected.lines);
  EXPECT_EQ(got.numbers, expected.numbers);
  EXPECT_EQ(got.comments, expected.comments);
  EXPECT_EQ(got.badLine, expected.badLine);
  EXPECT_EQ(got.badToken, expected.badToken);
}

TEST(LineBlocks, EveryArrivalOfTheBytesGivesTheSameLinesNodesCommentsAndBadLine) {
  StateFixture state;
  state.OpenScene("POV 3.7");
  CheckNumbersForScene();
  struct Row {
    std::string what, text;
    int width;
    Tallied expected;
  };
  const std::string longPlain = "1.5" + std::string(300, ' ') + "-2\n";
  const std::vector<Row> rows = {
      {"comments at the start, among the nodes and at the end, the last without a line end",
       "/* a */\n1 2\n/* b\n3 4\n/* c */",
       2,
       {5, {1, 2, 3, 4}, {{0, "/* a */\n"}, {1, "/* b\n"}, {2, "/* c */"}}, 0, ""}},
      {"a marker behind a blank, words, CRLF, a NUL, a missing number",
       " /* d */ 4 5\r\n" + std::string("7,8\0 9\n", 7) + "-0.25e1\t+.5\r\n6\n",
       2,
       {4, {0, 0, 7, 8, -2.5, 0.5, 6, 0}, {}, 0, ""}},
      {"a bad number among the lines stops after the comment before it",
       "1 2 3\n/* x */\n" + longPlain + "4 5 1e400\n/* after */\n6 7 8\n",
       3,
       {4, {1, 2, 3, 1.5, -2, 0}, {{1, "/* x */\n"}}, 4, "1e400"}},
      {"a bad number on the last line, no line end",
       "/* y */\n1 2\n3 -1e309",
       2,
       {3, {1, 2}, {{0, "/* y */\n"}}, 3, "-1e309"}},
      {"too large for the renderer, not for a double", "1 1e300\n", 2, {1, {}, {}, 1, "1e300"}},
  };
  for (const Row& row : rows) {
    const std::string path = state.Dir().File("lines.txt");
    WriteFile(path, row.text);
    for (size_t size : {1, 2, 5, 16, 4096}) {
      SCOPED_TRACE(row.what + ", " + std::to_string(size) + " bytes");
      ExpectSame(FromStream(row.text, size, row.width), row.expected);
      ExpectSame(FromChunks(path, row.text.size(), size, row.width), row.expected);
    }
  }
}

// Only checked, a data line's numbers are converted where a character makes it needed: the
// same lines, nodes and bad line as converted.
TEST(LineBlocks, CheckingAloneStopsWhereConvertingStops) {
  StateFixture state;
  state.OpenScene("POV 3.7");
  CheckNumbersForScene();
  for (std::string text :
       {"1 2\n/* c */\n3 4\n", "1 2\n3 1e999\n4 5\n", "1e2 2\n3 4x\n", "1 2\n1e300 0\n"}) {
    SCOPED_TRACE(text);
    // The lines have room behind them.
    std::string copy = text + std::string(kLineRoom, '\0');
    char* begin = copy.data();
    LineTally converted = TallyLines(
        begin, begin + text.size(), 2, 2, [](const char*, const char*, uint64_t) {},
        [](const double*) {});
    copy = text + std::string(kLineRoom, '\0');
    begin = copy.data();
    LineTally checked = TallyLines(
        begin, begin + text.size(), 2, 0, [](const char*, const char*, uint64_t) {},
        [](const double*) { ADD_FAILURE() << "a node handed on"; });
    EXPECT_EQ(checked.lines, converted.lines);
    EXPECT_EQ(checked.nodes, converted.nodes);
    EXPECT_EQ(checked.bad, converted.bad);
    EXPECT_EQ(checked.badNumber.text, converted.badNumber.text);
  }
}

}  // namespace
