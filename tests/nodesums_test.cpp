// The nodes of a coordinate file read in blocks by several threads, and their sums, against
// the same nodes and sums of a line-by-line reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "construct/coordfile.h"
#include "support/harness.h"
#include "support/line_by_line.h"
#include "support/text_choices.h"

namespace {

// What a reading gives: the sums, or the line and token of the number that stopped it, and
// the comment text it put in the scene file.
struct Outcome {
  NodeSums sums;
  std::optional<CoordNumberNotFinite> bad;
  std::string copied;
};

void ExpectSame(const Outcome& got, const Outcome& expected) {
  EXPECT_EQ(got.sums.count, expected.sums.count);
  // Bit for bit: the same additions in the same order.
  EXPECT_EQ(std::bit_cast<uint64_t>(got.sums.x), std::bit_cast<uint64_t>(expected.sums.x));
  EXPECT_EQ(std::bit_cast<uint64_t>(got.sums.y), std::bit_cast<uint64_t>(expected.sums.y));
  EXPECT_EQ(std::bit_cast<uint64_t>(got.sums.z), std::bit_cast<uint64_t>(expected.sums.z));
  ASSERT_EQ(got.bad.has_value(), expected.bad.has_value());
  if (got.bad) {
    EXPECT_EQ(got.bad->line, expected.bad->line);
    EXPECT_EQ(got.bad->text, expected.bad->text);
  }
  EXPECT_EQ(got.copied, expected.copied);
}

// Runs `read` on `text` as the coordinate file, with a scene file open for the comments.
template <typename Read>
Outcome Reading(const std::string& text, Read read) {
  StateFixture state;
  state.OpenScene("POV");
  std::string head = state.Scene();
  std::string path = state.Dir().File("coords.txt");
  WriteFile(path, text);
  state.file.FileIn = path;
  EXPECT_TRUE(OpenCoordFile());
  Outcome outcome;
  try {
    outcome.sums = read();
  } catch (const CoordNumberNotFinite& bad) {
    outcome.bad = bad;
  }
  outcome.copied = state.Scene().substr(head.size());
  return outcome;
}

// Runs `read` on `text` coming through a pipe, written from another thread in pieces of
// `piece` bytes, with a scene file open for the comments; the outcome goes to `got`.
template <typename Read>
void ReadingThroughPipe(const std::string& text, size_t piece, Read read, Outcome* got) {
  StateFixture state;
  state.OpenScene("POV");
  std::string head = state.Scene();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    size_t at = 0;
    while (at < text.size()) {
      ssize_t n = write(fds[1], text.data() + at, std::min(text.size() - at, piece));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(fds[1]);
  });
  state.file.in.reset(fdopen(fds[0], "r"));
  got->sums = read();
  writer.join();
  got->copied = state.Scene().substr(head.size());
}

// Lines of every kind a coordinate file holds, with numbers of very different sizes, so that
// sums in another order come out different.
std::string MixedFile(int lines, unsigned seed, bool shortLines = false) {
  const char* forms[] = {"%.17g %.17g %.17g\n", "%.3f,%.3f,%.3f\r\n",
                         "\t%.6e\t%.6e %.6e\n", "%g %g\n",
                         "%.1f,,%.1f,,%.1f\n",  "+%.2f -%.2f %.0f.\n"};
  std::string text;
  TextChoices choices(seed);
  for (int i = 0; i < lines; ++i) {
    unsigned kind = choices.Next() % 16;
    if (shortLines) {
      const char* tiny[] = {"1\n", "\n", "3 4\n", "/*\n", "-2,5\n", "0.1 0.2 1e15\n"};
      text += tiny[kind % 6];
      continue;
    }
    if (kind == 0) {
      text += "/* comment " + std::to_string(i) + " */\n";
    } else if (kind == 1) {
      text += "/* an open comment /* " + std::to_string(i) + "\r\n";
    } else if (kind == 2) {
      text += "\n";  // a node at the origin
    } else if (kind == 3) {
      text += " /* a data line " + std::to_string(i) + "\n";
    } else if (kind == 4) {
      text += std::string("7 8\0 9\n", 7);  // its numbers end at the NUL
    } else {
      char buf[200];
      double abc[3];
      choices.Numbers(abc);
      const double a = abc[0], b = abc[1], c = abc[2];
      std::snprintf(buf, sizeof buf, forms[kind % 6], a, b, c);
      text += buf;
    }
  }
  return text;
}

// The texts the block readings are checked on, each read in every form, with every handling
// of comment lines and in blocks of every size: `check(text, is3D, comments, block)`.
template <typename Check>
void ForEveryReading(Check check) {
  std::string longLine = std::string(300, ' ') + "12.5 " + std::string(200, ' ') + "-4 9\n";
  struct Row {
    std::string what;
    std::string text;
  };
  std::vector<Row> rows = {
      {"mixed lines", MixedFile(1500, 7)},
      {"mixed lines, the last without line end", MixedFile(1000, 11) + "5.5 6.5 7.5"},
      {"a line longer than a block among others", MixedFile(500, 3) + longLine + MixedFile(500, 4)},
      {"short lines", MixedFile(3000, 31, true)},
      {"only comments", "/* a */\n/* b\n"},
      {"empty", ""},
      {"one line, no line end", "1 2 3"},
  };
  for (const Row& row : rows) {
    for (bool is3D : {true, false}) {
      for (Comments comments : {Comments::CopyClosed, Comments::Copy, Comments::Skip}) {
        for (size_t block : {size_t{16}, size_t{61}, size_t{256}, size_t{4096}, kNodeBlock}) {
          SCOPED_TRACE(row.what + (is3D ? ", 3D" : ", 2D") + ", comments " +
                       std::to_string(static_cast<int>(comments)) + ", block " +
                       std::to_string(block));
          check(row.text, is3D, comments, block);
        }
      }
    }
  }
}

TEST(NodeSums, EqualTheLineByLineSumsBitForBitWhateverTheBlocks) {
  ForEveryReading([](const std::string& text, bool is3D, Comments comments, size_t block) {
    Outcome expected = Reading(text, [&] { return LineByLine(is3D, comments); });
    ExpectSame(Reading(text, [&] { return SumNodes(is3D, comments, block); }), expected);
  });
}

TEST(NodeSums, TheFileIsOneWhoseSumsDependOnTheirOrder) {
  // Else the test above could not tell nodes added out of order.
  std::vector<double> values;
  Outcome inOrder =
      Reading(MixedFile(1500, 7), [&] { return LineByLine(true, Comments::Skip, &values); });
  double reversed = 0;
  for (size_t i = values.size(); i >= 3; i -= 3) reversed += values[i - 3];
  EXPECT_NE(std::bit_cast<uint64_t>(reversed), std::bit_cast<uint64_t>(inOrder.sums.x));
  EXPECT_GT(inOrder.sums.count, 1000);
}

TEST(NodeSums, ManyShortLinesToABlock) {
  // More lines to a thread's share of a block than it works through at once.
  std::string text = MixedFile(700000, 5, true);
  for (bool is3D : {true, false}) {
    SCOPED_TRACE(is3D);
    Outcome expected = Reading(text, [&] { return LineByLine(is3D, Comments::CopyClosed); });
    ExpectSame(Reading(text, [&] { return SumNodes(is3D, Comments::CopyClosed); }), expected);
  }
}

TEST(NodeSums, ANumberThatIsNotFiniteStopsAtItsLineInAnyBlock) {
  std::string head = MixedFile(2000, 9);
  const size_t headLines = static_cast<size_t>(LinesOf(head));
  struct Row {
    std::string what;
    std::string text;
    long line;
  };
  std::vector<Row> rows = {
      {"the first line", "1e400 2\n" + head, 1},
      {"after many lines, the y", head + "1 -1e309 3\n/* after */\n" + head,
       static_cast<long>(headLines) + 1},
      {"the z of a 3D line, token with a carriage return", head + "/* c */\n4 5 1e999cm\r\n",
       static_cast<long>(headLines) + 2},
      {"the last line, no line end", head + "2 1e400", static_cast<long>(headLines) + 1},
  };
  for (const Row& row : rows) {
    Outcome expected = Reading(row.text, [&] { return LineByLine(true, Comments::CopyClosed); });
    ASSERT_TRUE(expected.bad.has_value()) << row.what;
    EXPECT_EQ(expected.bad->line, row.line) << row.what;
    for (size_t block : {size_t{16}, size_t{100}, size_t{4096}, kNodeBlock}) {
      SCOPED_TRACE(row.what + ", block " + std::to_string(block));
      ExpectSame(Reading(row.text, [&] { return SumNodes(true, Comments::CopyClosed, block); }),
                 expected);
    }
  }
}

TEST(NodeSums, APipeIsReadToItsEnd) {
  std::string text = MixedFile(20000, 13);
  Outcome expected = Reading(text, [&] { return LineByLine(true, Comments::CopyClosed); });
  for (size_t block : {size_t{64}, kNodeBlock}) {
    SCOPED_TRACE(block);
    Outcome got;
    ASSERT_NO_FATAL_FAILURE(ReadingThroughPipe(
        text, 777, [&] { return SumNodes(true, Comments::CopyClosed, block); }, &got));
    ExpectSame(got, expected);
  }
}

TEST(NodeSums, AFileThatCannotBeReadGivesNoNodeAndLeavesItsReasonForTheClose) {
  struct Row {
    std::string what;
    long long (*nodes)();  // the nodes the reading gives
  };
  const Row rows[] = {{"the sums", [] { return SumNodes(true, Comments::Skip, 64).count; }},
                      {"the nodes handed on", [] {
                         long long handed = 0;
                         ReadNodes(
                             true, Comments::Copy,
                             [&](const double*, size_t count) { handed += count; }, 64);
                         return handed;
                       }}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StateFixture state;
    state.UseInput("z");
    state.file.FileIn = "/proc/self/mem";  // opens, but its first read fails
    ASSERT_TRUE(OpenCoordFile());
    EXPECT_EQ(row.nodes(), 0);
    EXPECT_FALSE(CloseCoordFile());
    EXPECT_EQ(state.Screen(),
              "\nError: Coordinate File could not be read: Input/output error\n\nPress Enter to "
              "Return");
  }
}

TEST(NodeSums, TheCentreFanOfALargeFileNamesTheLineOfABadNumber) {
  // Through the program: a file of several blocks, the bad number far into it.
  std::string head = MixedFile(120000, 21);
  const size_t headLines = static_cast<size_t>(LinesOf(head));
  ASSERT_GT(head.size(), 2 * kNodeBlock);
  TempDir dir;
  WriteFile(dir.File("c.txt"), head + "0 1e400\n" + head);
  RunResult run = RunSession(dir.path(), "ff\ns.pov\no\nT\nu\nqcp\nc.txt\nn\nn\n0\nn\n\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("\nError: Coordinate File line " + std::to_string(headLines + 1) +
                            ": \"1e400\" is not a finite number\n"),
            std::string::npos)
      << run.screen.substr(run.screen.size() > 500 ? run.screen.size() - 500 : 0);
}

// A node as it is handed on, written into the scene file among the comment lines: its
// numbers bit for bit, so that the scene file shows the nodes, their values and where the
// comments stand between them.
void PutNode(const double* node, int width) {
  std::string text = "@";
  for (int i = 0; i < width; ++i) {
    text += ' ';
    text += std::to_string(std::bit_cast<uint64_t>(node[i]));
  }
  text += '\n';
  pf->out.Put(text);
}

NodeSums NodesLineByLine(bool is3D, Comments comments) {
  NodeSums seen;
  LineBuffer line;
  while (NextDataLine(line, comments)) {
    double node[3] = {0, 0, 0};
    ReadNode(line, is3D, &node[0], &node[1], &node[2]);
    PutNode(node, is3D ? 3 : 2);
    ++seen.count;
  }
  return seen;
}

NodeSums NodesInBlocks(bool is3D, Comments comments, size_t block) {
  NodeSums seen;
  const int width = is3D ? 3 : 2;
  ReadNodes(
      is3D, comments,
      [&](const double* nodes, size_t count) {
        EXPECT_GT(count, 0u);
        for (size_t i = 0; i < count; ++i) PutNode(nodes + i * static_cast<size_t>(width), width);
        seen.count += static_cast<long long>(count);
      },
      block);
  return seen;
}

TEST(NodeBlocks, HandOnTheLineByLineNodesAndCommentsInTheirOrderWhateverTheBlocks) {
  ForEveryReading([](const std::string& text, bool is3D, Comments comments, size_t block) {
    Outcome expected = Reading(text, [&] { return NodesLineByLine(is3D, comments); });
    ExpectSame(Reading(text, [&] { return NodesInBlocks(is3D, comments, block); }), expected);
  });
}

TEST(NodeBlocks, ANumberThatIsNotFiniteStopsAfterTheNodesAndCommentsBeforeItsLine) {
  std::string head = MixedFile(2000, 37);
  struct Row {
    std::string what;
    std::string text;
  };
  std::vector<Row> rows = {
      {"the first line", "1e400 2\n" + head},
      {"after many lines, the y", head + "/* before */\n1 -1e309 3\n/* after */\n" + head},
      {"right after a comment line", head + "/* c */\n1e999cm 4 5\r\n" + head},
      {"the last line, no line end", head + "2 1e400"},
  };
  // Every bad line again at each place of a small block, so that it starts, ends and straddles
  // block edges.
  for (int shift = 0; shift < 24; ++shift) {
    rows.push_back(
        {"shifted by " + std::to_string(shift),
         std::string(static_cast<size_t>(shift), '\n') + "/* x */\n1 2 3\n7 1e400 8\n" + head});
  }
  for (const Row& row : rows) {
    for (bool is3D : {true, false}) {
      Outcome expected =
          Reading(row.text, [&] { return NodesLineByLine(is3D, Comments::CopyClosed); });
      ASSERT_TRUE(expected.bad.has_value()) << row.what;
      for (size_t block : {size_t{16}, size_t{23}, size_t{100}, size_t{4096}, kNodeBlock}) {
        SCOPED_TRACE(row.what + (is3D ? ", 3D" : ", 2D") + ", block " + std::to_string(block));
        ExpectSame(
            Reading(row.text, [&] { return NodesInBlocks(is3D, Comments::CopyClosed, block); }),
            expected);
      }
    }
  }
}

TEST(NodeBlocks, APipeIsReadToItsEnd) {
  std::string text = MixedFile(20000, 41);
  Outcome expected = Reading(text, [&] { return NodesLineByLine(true, Comments::Copy); });
  Outcome got;
  ASSERT_NO_FATAL_FAILURE(ReadingThroughPipe(
      text, 555, [&] { return NodesInBlocks(true, Comments::Copy, 128); }, &got));
  ExpectSame(got, expected);
}

TEST(NodeBlocks, TheFansAndTheExtrusionOfALargeFileNameTheLineOfABadNumber) {
  // Through the program: the reading that makes the mesh stops at the bad number.
  std::string head = MixedFile(120000, 43);
  const size_t headLines = static_cast<size_t>(LinesOf(head));
  ASSERT_GT(head.size(), 2 * kNodeBlock);
  struct Row {
    std::string what;
    std::string keys;
  };
  std::vector<Row> rows = {
      {"fan around the first node", "qcp\nc.txt\ny\nn\n0\nn\n\nqx\n"},
      {"extrusion", "qce\nc.txt\ny\n-2\nn\n\nqx\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    WriteFile(dir.File("c.txt"), head + "0 1e400\n" + head);
    RunResult run = RunSession(dir.path(), "ff\ns.pov\no\nT\nu\n" + row.keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find("\nError: Coordinate File line " + std::to_string(headLines + 1) +
                              ": \"1e400\" is not a finite number\n"),
              std::string::npos)
        << run.screen.substr(run.screen.size() > 500 ? run.screen.size() - 500 : 0);
  }
}

// Parts that keep the numbers of their runs, ready once `readyAfter` nodes are joined: joined
// in order, the runs are the file's nodes.
class RecordedParts : public NodeRunParts {
 public:
  RecordedParts(int width, size_t readyAfter)
      : width_(static_cast<size_t>(width)), readyAfter_(readyAfter) {}
  void Begin(size_t slots) override {
    runs_.assign(slots, {});
    held_.assign(slots, 0);
  }
  bool Ready() override {
    ready_ = ready_ || joined.size() >= readyAfter_ * width_;
    return ready_;
  }
  void Part(size_t slot, const double* nodes, size_t count, int width) override {
    EXPECT_EQ(static_cast<size_t>(width), width_);
    const bool here = std::this_thread::get_id() == caller_;
    // Before it is ready, a part is made on the calling thread, right before its join.
    EXPECT_TRUE(ready_ || here);
    if (!here) ++elsewhere;
    ASSERT_LT(slot, runs_.size());
    EXPECT_EQ(held_[slot], 0) << "slot " << slot << " made again before it was joined";
    runs_[slot].assign(nodes, nodes + count * width_);
    held_[slot] = 1;
  }
  void Join(size_t slot) override {
    ASSERT_LT(slot, runs_.size());
    EXPECT_EQ(held_[slot], 1) << "slot " << slot << " joined before it was made";
    joined.insert(joined.end(), runs_[slot].begin(), runs_[slot].end());
    held_[slot] = 0;
  }

  std::vector<double> joined;
  std::atomic<long> elsewhere{0};  // parts made on other threads

 private:
  size_t width_, readyAfter_;
  bool ready_ = false;
  std::thread::id caller_ = std::this_thread::get_id();
  std::vector<std::vector<double>> runs_;
  std::vector<char> held_;  // whether the slot holds a part not yet joined
};

// The nodes' numbers, `width` of them each, of a line-by-line reading's values.
std::vector<double> Numbers(const std::vector<double>& values, int width) {
  std::vector<double> numbers;
  for (size_t i = 0; i < values.size(); i += 3)
    numbers.insert(numbers.end(), values.begin() + static_cast<long>(i),
                   values.begin() + static_cast<long>(i) + width);
  return numbers;
}

// The runs ReadNodes hands its parts, joined, against the nodes of the line-by-line reading;
// how many parts other threads made.
long ExpectPartsJoinInOrder(const std::string& text, bool is3D, Comments comments, size_t block,
                            size_t readyAfter) {
  const int width = is3D ? 3 : 2;
  std::vector<double> values;
  Reading(text, [&] { return LineByLine(is3D, comments, &values); });
  RecordedParts parts(width, readyAfter);
  Reading(text, [&] {
    ReadNodes(
        is3D, comments, [](const double*, size_t) {}, block, &parts);
    return NodeSums{};
  });
  EXPECT_EQ(parts.joined, Numbers(values, width));
  return parts.elsewhere;
}

TEST(NodeBlocks, ThePartsOfTheRunsJoinedInOrderAreTheNodesWhateverTheBlocks) {
  ForEveryReading([](const std::string& text, bool is3D, Comments comments, size_t block) {
    for (size_t readyAfter : {size_t{0}, size_t{7}, size_t{1} << 30}) {
      SCOPED_TRACE("ready after " + std::to_string(readyAfter));
      ExpectPartsJoinInOrder(text, is3D, comments, block, readyAfter);
    }
  });
}

TEST(NodeBlocks, TheThreadsMakeThePartsOfALargeFile) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no helper threads";
  // Many short lines: more to a thread's share of a block than it works through at once, the
  // rest of its share worked through and its part made on the calling thread.
  std::string text = MixedFile(700000, 5, true);
  for (bool is3D : {true, false}) {
    SCOPED_TRACE(is3D);
    EXPECT_GT(ExpectPartsJoinInOrder(text, is3D, Comments::CopyClosed, kNodeBlock, 2), 0);
  }
}

TEST(NodeBlocks, OnlyAFileBeyondOneBlockStartsThreads) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no helper threads";
  struct Row {
    std::string what;
    std::string text;
    size_t block;
    bool threads;
  };
  std::string text = MixedFile(3000, 47);
  std::vector<Row> rows = {
      {"a file within one block", text, text.size() + 1, false},
      {"a file of several blocks", text, 4096, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int before = 0, most = 0;
    Reading(row.text, [&] {
      before = ThreadCount();
      ReadNodes(
          true, Comments::Skip,
          [&](const double*, size_t) { most = std::max(most, ThreadCount()); }, row.block);
      return NodeSums{};
    });
    ASSERT_GT(before, 0);
    if (row.threads) {
      EXPECT_GT(most, before);
    } else {
      EXPECT_EQ(most, before);
    }
  }
}

// The threads that convert the blocks leave the signals to the terminal thread, whose read a
// signal asking the run to end must interrupt: parts made on them see every such signal
// blocked.
class SignalMaskParts : public NodeRunParts {
 public:
  void Begin(size_t) override {}
  bool Ready() override { return true; }
  void Part(size_t, const double*, size_t, int) override {
    if (std::this_thread::get_id() == caller_) return;
    ++elsewhere;
    open += SignalsOpen({SIGINT, SIGTERM, SIGHUP, SIGWINCH});
  }
  void Join(size_t) override {}

  std::atomic<int> elsewhere{0}, open{0};

 private:
  std::thread::id caller_ = std::this_thread::get_id();
};

TEST(NodeBlocks, TheThreadsThatConvertTheBlocksLeaveTheSignalsToTheTerminalThread) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no helper threads";
  SignalMaskParts parts;
  Reading(MixedFile(3000, 47), [&] {
    ReadNodes(
        true, Comments::Skip, [](const double*, size_t) {}, 4096, &parts);
    return NodeSums{};
  });
  EXPECT_GT(parts.elsewhere.load(), 0);
  EXPECT_EQ(parts.open.load(), 0);
}

}  // namespace
