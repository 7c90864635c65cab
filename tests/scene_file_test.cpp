// The scene file stream: bytes and order through the writer thread, flushing, the first
// write error, and no thread for a file that never fills a buffer.
#include "odlib/scene_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/harness.h"

namespace {

// A text of `count` numbered lines of varying length, so that a piece lost, doubled or
// moved shows.
std::string NumberedLines(size_t count, size_t from = 0) {
  std::string text;
  for (size_t i = from; i < from + count; ++i) {
    text += std::to_string(i);
    text.append(i % 37, static_cast<char>('a' + i % 26));
    text += '\n';
  }
  return text;
}

long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The ways the writers hand their text over: a piece at a time, formatted in place, whole
// texts formatted elsewhere, and pieces formatted side by side by the worker threads.
enum class Way { Put, InPlace, Whole, Formatted, Mixed };

void Hand(SceneFile& file, Way way, const std::string& piece, size_t index) {
  std::string copy = piece;
  switch (way) {
    case Way::Put:
      file.Put(piece);
      break;
    case Way::InPlace:
      file.Buffer().append(piece);
      file.Written();
      break;
    case Way::Whole:
      file.PutWhole(copy);
      EXPECT_TRUE(copy.empty());
      break;
    case Way::Formatted:
      file.PutFormatted([piece](std::string& out) { out.append(piece); });
      break;
    case Way::Mixed: {
      const Way ways[] = {Way::Whole, Way::Formatted, Way::Put, Way::Formatted, Way::InPlace};
      Hand(file, ways[index % std::size(ways)], piece, index);
      break;
    }
  }
}

TEST(SceneFile, TextsOfManyBuffersKeepTheirBytesAndOrder) {
  struct Row {
    const char* name;
    Way way;
    size_t linesPerPiece;
  };
  const Row rows[] = {
      {"short pieces", Way::Put, 1},
      {"in place", Way::InPlace, 3},
      {"whole texts of megabytes", Way::Whole, 150000},
      {"whole texts of a few lines", Way::Whole, 5},
      {"formatted pieces", Way::Formatted, 4000},
      {"formatted pieces of a few lines", Way::Formatted, 40},
      {"mixed", Way::Mixed, 20000},
      {"mixed short", Way::Mixed, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string path = dir.File("s.pov");
    SceneFile file;
    ASSERT_TRUE(file.Open(path));
    std::string expected;
    size_t line = 0;
    for (size_t piece = 0; expected.size() < 12 * SceneFile::kFlushAt; ++piece) {
      std::string text = NumberedLines(row.linesPerPiece, line);
      line += row.linesPerPiece;
      Hand(file, row.way, text, piece);
      expected += text;
    }
    std::string err;
    ASSERT_TRUE(file.Close(&err)) << err;
    EXPECT_TRUE(ReadFile(path) == expected) << "the file differs from what was put";
  }
}

TEST(SceneFile, FlushReturnsOnceEverythingPutIsInTheFile) {
  TempDir dir;
  std::string path = dir.File("s.pov");
  SceneFile file;
  ASSERT_TRUE(file.Open(path));
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string text = NumberedLines(100000 + 7 * round, expected.size());
    file.Put(text);
    file.Put("tail\n");  // behind the last full buffer
    expected += text + "tail\n";
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(FileSize(path), static_cast<long>(expected.size()));
    EXPECT_TRUE(ReadFile(path) == expected);
  }
  std::string err;
  EXPECT_TRUE(file.Close(&err)) << err;
}

TEST(SceneFile, OnlyAFileThatFillsABufferStartsTheWriterThread) {
  TempDir dir;
  int before = ThreadCount();
  ASSERT_GT(before, 0);
  SceneFile file;
  ASSERT_TRUE(file.Open(dir.File("s.pov")));
  // Many small statements, flushed as before every prompt: never a full buffer.
  for (int i = 0; i < 200; ++i) {
    file.Put(NumberedLines(400, static_cast<size_t>(i) * 400));
    ASSERT_TRUE(file.Flush());
  }
  EXPECT_EQ(ThreadCount(), before);
  file.Put(NumberedLines(200000));
  EXPECT_EQ(ThreadCount(), before + 1);
  std::string err;
  EXPECT_TRUE(file.Close(&err)) << err;
  EXPECT_EQ(ThreadCountAfterJoins(before), before);
}

TEST(SceneFile, TheFirstWriteErrorIsKeptAndReported) {
  struct Row {
    const char* name;
    size_t lines;
  };
  // Written by the calling thread, and by the writer thread.
  const Row rows[] = {{"a small file", 10}, {"a large file", 400000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneFile file;
    ASSERT_TRUE(file.Open("/dev/full"));
    // Told once, by the call that learns of it first.
    std::string reason;
    try {
      file.Put(NumberedLines(row.lines));
      file.Flush();
    } catch (const SceneWriteFailed& failed) {
      reason = failed.reason;
    }
    EXPECT_EQ(reason, std::strerror(ENOSPC));
    EXPECT_EQ(file.Error(), std::strerror(ENOSPC));
    file.Put(NumberedLines(row.lines));
    EXPECT_FALSE(file.Flush());
    std::string err;
    EXPECT_FALSE(file.Close(&err));
    EXPECT_EQ(err, std::strerror(ENOSPC));
  }
}

}  // namespace

namespace {

// Held text stays behind what is put at the held point later, and lets go by itself once
// it grows past its limit, before the writer thread is running and while it is.
TEST(SceneFile, HeldTextWaitsForWhatGoesInAtItsPoint) {
  struct Row {
    const char* name;
    size_t before;  // lines put before the hold (many start the writer thread)
    size_t held;    // lines put while holding
    bool ended;     // the hold is ended with "<opening>\n", else it lets go by itself
  };
  const Row rows[] = {
      {"short, ended", 10, 20, true},
      {"short, let go at close", 10, 20, false},
      {"after megabytes, ended", 300000, 20, true},
      {"megabytes held let go", 10, 300000, false},
      {"after megabytes, megabytes held", 300000, 300000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string path = dir.File("s.pov");
    SceneFile file;
    ASSERT_TRUE(file.Open(path));
    std::string before = NumberedLines(row.before);
    std::string held = NumberedLines(row.held, row.before);
    std::string after = NumberedLines(50000, row.before + row.held);
    file.Put(before);
    file.Hold("<let go>\n");
    file.PutFormatted([&held](std::string& out) { out.append(held); });
    ASSERT_TRUE(file.Flush());
    // What was held is not in the file yet, unless it grew past its limit.
    bool letGo = held.size() > (64 << 10);
    EXPECT_EQ(ReadFile(path).size(), before.size() + (letGo ? 9 + held.size() : 0));
    if (row.ended) file.EndHold("<opening>\n");
    file.PutFormatted([&after](std::string& out) { out.append(after); });
    std::string err;
    ASSERT_TRUE(file.Close(&err)) << err;
    std::string opening = row.ended ? "<opening>\n" : "<let go>\n";
    EXPECT_TRUE(ReadFile(path) == before + opening + held + after);
  }
}

}  // namespace
