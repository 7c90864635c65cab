// Coordinate files: lines of any length, comment lines, numbers of a data line, opening.
#include "construct/coordfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

// A number is wanted for each of `count` places: a token that does not begin with a decimal number
// still takes its place as 0, and places the line has no token for are set to 0 too.
TEST(CoordNumbers, EachLineSplitsIntoItsFirstNumbers) {
  struct Row {
    std::string line;
    // Numbers asked for; `expected` has exactly this many entries.
    int count;
    std::vector<double> expected;
  };
  // Delimiters in a row count as one, so "1.5,,2" gives 1.5 and 2 with no 0 between. In "\r 7 8"
  // the carriage return is a token of its own: it gives 0, 7 becomes the second number and 8 is
  // past the count.
  std::vector<Row> rows = {
      {"1.5,2\n", 2, {1.5, 2}},
      {"1.5,,2\n", 2, {1.5, 2}},
      {" 1.5 ,\t2\n", 2, {1.5, 2}},
      {"1e2 3\n", 2, {100, 3}},
      {"x7 3\n", 2, {0, 3}},
      {"7cm 3\n", 2, {7, 3}},
      {"1 2 3\n", 2, {1, 2}},
      {"1 2\n", 3, {1, 2, 0}},
      {"5\n", 2, {5, 0}},
      {"\n", 3, {0, 0, 0}},
      {"", 2, {0, 0}},
      {" /* note\n", 2, {0, 0}},
      {"-.5e-1,+4. 2E+1\n", 3, {-0.05, 4, 20}},
      {"1e 2\n", 2, {1, 2}},
      {"1e+x 2\n", 2, {1, 2}},
      {"3\r\n", 2, {3, 0}},
      {"1 2\r\n", 2, {1, 2}},
      // Only decimal numbers: hexadecimal, infinities and NaNs are not read as such.
      {"0x10 3\n", 2, {0, 3}},
      {"inf 2\n", 2, {0, 2}},
      {"nan 2\n", 2, {0, 2}},
      // White space that is no delimiter stays inside its token.
      {"\r 7 8\n", 2, {0, 7}},
      {"\v5 6\n", 2, {5, 6}},
      {"4 5", 2, {4, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.line));
    // The rows ask for at most 3 numbers, so at least one 99 lies behind the last place and shows
    // a write past the count.
    std::vector<double> got(4, 99);
    SplitNumbers(row.line.c_str(), got.data(), row.count);
    std::vector<double> expected = row.expected;
    expected.resize(4, 99);  // numbers beyond the count are left alone
    EXPECT_EQ(got, expected);
  }
}

// Needs a platform whose long double is wider than double. Were the numbers converted by way of
// double, 0.1 would carry double's rounding error and 1e-4000 would become 0.
TEST(CoordNumbers, ProfilePointsKeepLongDoublePrecision) {
  long double got[2] = {0, 0};
  SplitNumbers("0.1,1e-4000\n", got, 2);
  EXPECT_EQ(got[0], 0.1L);
  EXPECT_NE(got[0], static_cast<long double>(0.1));
  EXPECT_GT(got[1], 0.0L);  // below the smallest double, not below the smallest long double
}

// The marker counts only as the first two characters: a blank or tab before it makes the line a
// data line, and so does a marker behind numbers.
TEST(CoordLines, CommentLinesBeginWithTheMarker) {
  struct Row {
    std::string line;
    bool comment;
  };
  std::vector<Row> rows = {
      {"/* */\n", true}, {"/*1 2\n", true},     {"/* 50% grey %s\n", true},
      {"/*", true},      {" /* note\n", false}, {"\t/*\n", false},
      {"*/\n", false},   {"/\n", false},        {"/ *\n", false},
      {"\n", false},     {"", false},           {"1 2 /* x\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.line));
    EXPECT_EQ(IsCommentLine(row.line), row.comment);
  }
}

// Reads `text` as the coordinate file, line by line.
std::vector<std::string> ReadLines(StateFixture& state, const std::string& text) {
  std::string path = state.Dir().File("coords.txt");
  WriteFile(path, text);
  // Kept in the state so that a test can open the same file again: after the loop below the stream
  // stands at its end.
  state.file.FileIn = path;
  state.file.in.reset(std::fopen(path.c_str(), "r"));
  std::vector<std::string> lines;
  LineBuffer line;
  while (line.Read()) lines.emplace_back(line.Line());
  return lines;
}

TEST(CoordLines, ALongLineIsOneLineAndTheLastNeedsNoLineEnd) {
  StateFixture state;
  std::string longComment = "/*" + std::string(148, 'c') + "\n";
  // The marker begins at index 149 (3 + 146). A reader handing out pieces of 149 characters would
  // start its second piece with it and take the rest of a data line for a comment.
  std::string longData = "1 2" + std::string(146, ' ') + "/*\n";
  std::vector<std::string> lines = ReadLines(state, longComment + longData + "\n" + "4 5");
  ASSERT_EQ(lines, (std::vector<std::string>{longComment, longData, "\n", "4 5"}));
  EXPECT_EQ(lines[0].size(), 151u);
  EXPECT_TRUE(IsCommentLine(lines[0]));
  EXPECT_FALSE(IsCommentLine(lines[1]));
}

TEST(CoordLines, CommentsAreCopiedOrSkippedOnTheWayToTheNextDataLine) {
  for (Comments comments : {Comments::Copy, Comments::Skip}) {
    StateFixture state;
    state.OpenScene("POV");
    std::string head = state.Scene();
    // The length is given because the text holds a NUL, at which a plain C string would end after
    // 8 characters. Copying has to keep that byte, the percent sign and the carriage return as
    // they are.
    std::string comment = std::string("/* 100% \0 raw\r\n", 15);
    // Called here only to write the file and set its name; the lines it returns are not needed.
    ReadLines(state, comment + "1 2\n/*b*/\n");
    state.file.in.reset(std::fopen(state.file.FileIn.c_str(), "r"));
    LineBuffer line;
    ASSERT_TRUE(NextDataLine(line, comments));
    EXPECT_EQ(line.Line(), "1 2\n");
    // No data line follows, yet the comment passed on the way to the end is still copied in Copy
    // mode.
    EXPECT_FALSE(NextDataLine(line, comments));
    EXPECT_FALSE(NextDataLine(line, comments));  // the end stays the end
    // Opening the scene may already have written text, so only what comes after `head` is
    // compared.
    std::string copied = state.Scene().substr(head.size());
    EXPECT_EQ(copied, comments == Comments::Copy ? comment + "/*b*/\n" : "");
  }
}

TEST(CoordFile, ANameThatCannotBeReadIsReportedAndAKeyTaken) {
  // A folder is the harder case: on some systems fopen succeeds on it and only reading fails, so a
  // stream that opened is not yet proof of a readable file.
  for (std::string name : {"missing.txt", ""}) {  // "" stands for the test's own folder
    SCOPED_TRACE(name);
    StateFixture state;
    std::string path = name.empty() ? state.Dir().path() : state.Dir().File(name);
    state.UseInput(path + "\nkz");
    AskCoordFileName();
    EXPECT_EQ(state.file.FileIn, path);
    EXPECT_FALSE(OpenCoordFile());
    EXPECT_FALSE(state.file.in);
    EXPECT_EQ(GetKey(), 'z');  // the k went to the prompt
    EXPECT_EQ(state.Screen(), "\nEnter Coordinate File Name \nError Opening " + path +
                                  " \n\nPress Enter to Return");
  }
}

TEST(CoordFile, TooFewNodesClosesTheFileAndTellsTheUser) {
  StateFixture state;
  // The pause after the message takes the k; finding z next shows that exactly one key was used.
  state.UseInput("kz");
  ReadLines(state, "1 2\n");
  state.file.in.reset(std::fopen(state.file.FileIn.c_str(), "r"));
  TooFewNodes();
  EXPECT_FALSE(state.file.in);
  EXPECT_EQ(GetKey(), 'z');
  EXPECT_EQ(state.Screen(),
            "\nError: Coordinate File holds too few nodes\n\nPress Enter to Return");
}

}  // namespace

// The check of a counting reading stops at the lines that ReadNode stops at, and only there,
// whether it converts the line's numbers or knows them finite by their characters.
TEST(CoordNumbers, CheckNodeStopsWhereReadNodeStops) {
  struct Row {
    std::string what, line;
    // Whether the third number is read as z, and so whether its size matters.
    bool is3D;
    bool stops;
  };
  // 308 nines are just under 1e308 and fit a double, whose largest value is about 1.8e308; 309
  // nines are about 1e309 and overflow.
  const std::string nines308(308, '9'), nines309(309, '9');
  // As many digits as the overflowing number, but behind the point: the value stays below 2, so a
  // long run of digits alone must not stop the check.
  std::string pointed = "1.";
  pointed.append(nines309).append(" 1\n");
  // The blanks make the line long before the overflowing number begins, while the row of "1", 400
  // blanks and "2" is as long and harmless.
  std::string spaced(400, ' ');
  spaced.append(nines309).append(" 1\n");
  std::vector<Row> rows = {
      {"plain", "1.5 -2\n", false, false},
      {"an exponent in range", "1e300 2\n", false, false},
      {"an exponent beyond", "1e400 2\n", false, true},
      {"beyond, behind a comma", "0,-1e309\r\n", false, true},
      {"a third number a plane file does not read", "1 2 1e999\n", false, false},
      {"the same read as z", "1 2 1e999\n", true, true},
      {"308 digits", nines308 + " 1\n", false, false},
      {"309 digits", nines309 + " 1\n", false, true},
      {"309 digits behind a point", pointed, false, false},
      {"a long line of small numbers", "1" + std::string(400, ' ') + "2\n", false, false},
      {"a long line, then 309 digits", spaced, false, true},
      {"units behind a number", "7cm 3\n", false, false},
      {"no number", "x y\n", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StateFixture state;
    ReadLines(state, row.line);
    state.file.in.reset(std::fopen(state.file.FileIn.c_str(), "r"));
    // Whatever a test before left: no scene file type, so only a double's range bounds the
    // numbers.
    state.file.FileFormat = "";
    CheckNumbersForScene();
    LineBuffer line;
    ASSERT_TRUE(line.Read());
    bool readStops = false, checkStops = false;
    double x, y, z = 0;
    // Each call has its own try block, so a throw from ReadNode does not keep CheckNode from
    // running on the same line.
    try {
      ReadNode(line, row.is3D, &x, &y, &z);
    } catch (const CoordNumberNotFinite&) {
      readStops = true;
    }
    try {
      CheckNode(line, row.is3D);
    } catch (const CoordNumberNotFinite&) {
      checkStops = true;
    }
    // Both are held against the table and not against each other, so a mistake they share would
    // still show.
    EXPECT_EQ(readStops, row.stops);
    EXPECT_EQ(checkStops, row.stops);
  }
}
