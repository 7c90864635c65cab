// The size of a construction worked out before it starts, and the progress line's text.
#include "construct/estimate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/progress.h"
#include "support/harness.h"

namespace {

TEST(Estimate, LinesAndDataLinesOfACoordinateFile) {
  struct Row {
    std::string text;
    unsigned long long lines, dataLines;
  };
  std::vector<Row> rows = {
      {"", 0, 0},
      {"0 1\n1 1\n", 2, 2},
      {"0 1\n1 1", 2, 2},                 // the last line without its line end
      {"/* cup */\n0 1\n\n1 1\n", 4, 3},  // a blank line is a data line
      {" /* not a comment */\n/*\n/x\n*/\n", 4, 3},
      {"/", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TempDir dir;
    WriteFile(dir.File("c.txt"), row.text);
    FileLines count = CountLines(dir.File("c.txt"));
    EXPECT_EQ(count.lines, row.lines);
    EXPECT_EQ(count.dataLines, row.dataLines);
  }
  EXPECT_EQ(CountLines("/nonexistent/c.txt").lines, 0u);
}

TEST(Estimate, TrianglesAndBytesOfEachConstruction) {
  struct Row {
    std::string what;
    WorkSize size;
    unsigned long long ticks, triangles, bytes;
  };
  FileLines profile{3, 2};  // a comment and two points: one band
  FileLines outline{5, 4};  // a comment and four nodes
  std::vector<Row> rows = {
      {"flat sweep", SweepSize(profile, 100000000, false), 100000003, 200000000, 23600000000},
      {"smooth sweep", SweepSize(profile, 10, true), 13, 20, 3900},
      {"sweep of no segments", SweepSize(profile, 0, false), 3, 0, 0},
      {"sweep of one point", SweepSize({1, 1}, 10, false), 1, 0, 0},
      {"fan around the first node", FanSize(outline, false, false), 5, 2, 288},
      {"closed fan around the first node", FanSize(outline, false, true), 5, 3, 432},
      {"fan around the centre", FanSize(outline, true, false), 10, 3, 432},
      {"closed fan around the centre", FanSize(outline, true, true), 10, 4, 576},
      {"extrusion", WallSize(outline, false), 5, 6, 864},
      {"closed extrusion", WallSize(outline, true), 5, 8, 1152},
      {"empty extrusion", WallSize({0, 0}, true), 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.size.ticks, row.ticks);
    EXPECT_EQ(row.size.triangles, row.triangles);
    EXPECT_EQ(row.size.bytes, row.bytes);
  }
}

TEST(Estimate, GigabytesAndTheProgressText) {
  EXPECT_EQ(Gigabytes(24100000000), "24.1 GB");
  EXPECT_EQ(Gigabytes(1180000000), "1.2 GB");
  EXPECT_EQ(ProgressText(1234567, 145678901, 37),
            "Written 1,234,567 triangles, 145.7 MB, 37% of the work");
  EXPECT_EQ(ProgressText(0, 0, 0), "Written 0 triangles, 0.0 MB, 0% of the work");
}

TEST(Estimate, FromAScriptNothingIsAskedHoweverLargeTheWork) {
  StateFixture state;
  state.UseInput("n\n");
  state.file.FileIn = state.Dir().File("none.txt");
  LongWork work;
  bool asked = false;
  EXPECT_TRUE(work.Begin([&](const FileLines&) {
    asked = true;
    return WorkSize{1, 1, 50000000000};
  }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(state.Screen(), "");
  EXPECT_EQ(con->Key(false), 'n');  // the answer was not taken
}

}  // namespace
