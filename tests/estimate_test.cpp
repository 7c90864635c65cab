// The size of a construction worked out before it starts, and the progress line's text.
#include "construct/estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/progress.h"
#include "construct/construct.h"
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

// The ticks and triangles of each construction in each language; the bytes against the files
// the program writes are in the tests of the long constructions.
TEST(Estimate, TicksAndTrianglesOfEachConstruction) {
  struct Row {
    std::string what;
    WorkSizes size;
    // In the triangle statements of DKB and POV 1.0, and in a mesh2 block.
    unsigned long long ticks, ticks37, triangles;
  };
  FileLines profile{3, 2};  // a comment and two points: one band
  FileLines outline{5, 4};  // a comment and four nodes
  std::vector<Row> rows = {
      // A mesh2 block reads the file and walks the segments to count, then for each list.
      {"flat sweep", SweepSize(profile, 100000000, false), 100000003, 300000009, 200000000},
      {"smooth sweep", SweepSize(profile, 10, true), 13, 52, 20},
      {"sweep of no segments", SweepSize(profile, 0, false), 3, 9, 0},
      {"sweep of one point", SweepSize({1, 1}, 10, false), 1, 3, 0},
      // A mesh2 block reads the file to count and for its points, and tells its faces.
      {"fan around the first node", FanSize(outline, false, false), 5, 12, 2},
      {"closed fan around the first node", FanSize(outline, false, true), 5, 13, 3},
      {"fan around the centre", FanSize(outline, true, false), 10, 13, 3},
      {"closed fan around the centre", FanSize(outline, true, true), 10, 14, 4},
      {"extrusion", WallSize(outline, false), 5, 16, 6},
      {"closed extrusion", WallSize(outline, true), 5, 18, 8},
      {"empty extrusion", WallSize({0, 0}, true), 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (Lang lang : {Lang::DKB, Lang::POV, Lang::POV37}) {
      SCOPED_TRACE(static_cast<int>(lang));
      const WorkSize& size = InLang(row.size, lang);
      EXPECT_EQ(size.ticks, lang == Lang::POV37 ? row.ticks37 : row.ticks);
      EXPECT_EQ(size.triangles, row.triangles);
      EXPECT_EQ(size.bytes > 0, row.triangles > 0);
    }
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
    WorkSize huge{1, 1, 50000000000};
    return WorkSizes{huge, huge, huge};
  }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(state.Screen(), "");
  EXPECT_EQ(con->Key(false), 'n');  // the answer was not taken
}

// A profile that touches the axis now and then, and outlines about a centre away from the
// origin, as large as `scale`.
std::string ProfileText(long points) {
  std::string text = "/* profile */\n";
  char line[64];
  for (long i = 0; i < points; ++i) {
    double d = i % 97 == 0 ? 0 : 3.5 + 2.25 * std::sin(static_cast<double>(i) * 0.03);
    std::snprintf(line, sizeof line, "%.4f %.5f\n", static_cast<double>(i) * 0.0125, d);
    text += line;
  }
  return text;
}
std::string OutlineText(long nodes, double scale, bool is3D) {
  std::string text = "/* outline */\n";
  char line[96];
  for (long i = 0; i < nodes; ++i) {
    double t = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(nodes);
    double r = scale * (1 + 0.12 * std::sin(37 * t));
    double x = 0.1 * scale + r * std::cos(t), y = -0.05 * scale + r * std::sin(t);
    if (is3D) {
      std::snprintf(line, sizeof line, "%.5f, %.5f, %.3f\n", x, y, 15 + 4 * std::cos(11 * t));
    } else {
      std::snprintf(line, sizeof line, "%.6f %.6f\n", x, y);
    }
    text += line;
  }
  return text;
}

struct SizeRow {
  std::string what;
  char key;  // in the Construct menu
  std::string coords;
  std::string answers;  // after the file name, the last key included
  WorkSizes (*size)(const FileLines&);
  void (*operation)();
};

std::vector<SizeRow> SizeRows() {
  std::string profile = ProfileText(200), outline = OutlineText(20000, 850, false);
  std::string small = OutlineText(20000, 1, false), outline3d = OutlineText(20000, 850, true);
  return {
      {"sweep flat", 's', profile, "360\n100\n0\n\n",
       [](const FileLines& f) { return SweepSize(f, 100, false); }, ConstSweep},
      {"sweep smooth", 's', profile, "300\n100\n1\n\n",
       [](const FileLines& f) { return SweepSize(f, 100, true); }, ConstSweep},
      {"polygon around the first node", 'p', outline, "y\nn\n5\ny\n\n",
       [](const FileLines& f) { return FanSize(f, false, true); }, ConstPoly},
      {"polygon around the centre, small numbers", 'p', small, "n\nn\n-0.5\nn\n\n",
       [](const FileLines& f) { return FanSize(f, true, false); }, ConstPoly},
      {"polygon 3D around the centre", 'p', outline3d, "n\ny\ny\n\n",
       [](const FileLines& f) { return FanSize(f, true, true); }, ConstPoly},
      {"extrusion 2D", 'e', outline, "n\n10\n-10\ny\n",
       [](const FileLines& f) { return WallSize(f, true); }, ConstExt},
      {"extrusion 2D, small numbers", 'e', small, "n\n1\n0\nn\n",
       [](const FileLines& f) { return WallSize(f, false); }, ConstExt},
      {"extrusion 3D", 'e', outline3d, "y\n-25.5\ny\n",
       [](const FileLines& f) { return WallSize(f, true); }, ConstExt},
  };
}

struct LangRun {
  Lang lang;
  std::string type;  // the keys that make the scene file of this type
  std::vector<std::string> args;
};
const LangRun kLangRuns[] = {
    {Lang::DKB, "p\nt\nq\n", {}}, {Lang::POV, "", {}}, {Lang::POV37, "", {"--pov", "3.7"}}};

// The bytes the real program writes for the construction: its scene file against the scene
// file of the same session without it.
long long ConstructionBytes(const SizeRow& row, const LangRun& run) {
  TempDir dir;
  WriteFile(dir.File("c.txt"), row.coords);
  std::string open = run.type + "f\nf\ns.out\no\nB\nu\nq\n";
  RunResult with = RunSession(
      dir.path(), open + "c\n" + row.key + "\nc.txt\n" + row.answers + "q\nx\n", run.args);
  EXPECT_EQ(with.status, 0) << with.errors;
  long long bytes = static_cast<long long>(ReadFile(dir.File("s.out")).size());
  RunResult without = RunSession(dir.path(), open + "x\n", run.args);
  EXPECT_EQ(without.status, 0) << without.errors;
  return bytes - static_cast<long long>(ReadFile(dir.File("s.out")).size());
}

// The ticks the construction makes, run in this process.
unsigned long long ConstructionTicks(const SizeRow& row, const LangRun& run) {
  StateFixture state;
  std::string path = state.Dir().File("c.txt");
  WriteFile(path, row.coords);
  state.UseInput(path + "\n" + row.answers);
  state.OpenScene(run.lang == Lang::DKB ? "DKB" : "POV");
  state.file.PovLevel = run.lang == Lang::POV37 ? "3.7" : "1.0";
  state.file.ObjStat = "ON";
  progressTicks = 0;
  progressOn = true;  // counted as for the progress line, which a console that is no terminal
                      // does not show
  row.operation();
  progressOn = false;
  return progressTicks;
}

double Off(double estimate, double actual) {
  return std::abs(estimate - actual) / actual;
}

TEST(Estimate, WithinATenthOfTheFileWrittenAndTheTicksMadeInEveryLanguage) {
  for (const SizeRow& row : SizeRows()) {
    TempDir dir;
    WriteFile(dir.File("c.txt"), row.coords);
    WorkSizes sizes = row.size(CountLines(dir.File("c.txt")));
    for (const LangRun& run : kLangRuns) {
      SCOPED_TRACE(row.what + ", language " + std::to_string(static_cast<int>(run.lang)));
      const WorkSize& size = InLang(sizes, run.lang);
      long long bytes = ConstructionBytes(row, run);
      ASSERT_GT(bytes, 500000);
      EXPECT_LT(Off(static_cast<double>(size.bytes), static_cast<double>(bytes)), 0.1)
          << size.bytes << " estimated, " << bytes << " written";
      unsigned long long ticks = ConstructionTicks(row, run);
      EXPECT_LT(Off(static_cast<double>(size.ticks), static_cast<double>(ticks)), 0.1)
          << size.ticks << " estimated, " << ticks << " made";
    }
  }
}

}  // namespace
