// The console's reading rules on a script: keys, words, numbers and refused entries.
#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"

namespace {

TEST(ScriptInput, KeysAndWordsShareOneStream) {
  struct Row {
    std::string input;
    std::vector<std::string> reads;  // "k" a key, "w" a word
    std::vector<std::string> expected;
  };
  std::vector<Row> rows = {
      {"f\nf\nscene.pov\n", {"k", "k", "w"}, {"f", "f", "scene.pov"}},
      {"ff scene.pov\n", {"k", "k", "w"}, {"f", "f", "scene.pov"}},
      {"f \t\r\nx\n", {"k", "k"}, {"f", "x"}},         // a blank rest of line goes with the key
      {"\n\nx", {"k", "k", "k"}, {"\n", "\n", "x"}},   // an empty line is an Enter key
      {"a b\n", {"k", "k", "k"}, {"a", " ", "b"}},     // a key is the very next byte
      {"\n\n  name  \nk", {"w", "k"}, {"name", "k"}},  // empty lines do not end a word
      {"one two\nk", {"w", "w", "k"}, {"one", "two", "k"}},
      {"name\n\nk", {"w", "k", "k"}, {"name", "\n", "k"}},  // only the word's own line goes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    StateFixture state;
    state.UseInput(row.input);
    for (size_t i = 0; i < row.reads.size(); ++i) {
      std::string got =
          row.reads[i] == "k" ? std::string(1, static_cast<char>(con->Key(false))) : con->Word();
      EXPECT_EQ(got, row.expected[i]) << "read " << i;
    }
  }
}

TEST(ScriptInput, EndOfInputEndsEveryRead) {
  StateFixture state;
  state.UseInput("  \n");
  EXPECT_THROW(con->Word(), InputEnded);
  EXPECT_THROW(con->Key(false), InputEnded);
}

TEST(ScriptInput, KeysEchoOnlyWhenAskedAndPrintable) {
  StateFixture state;
  state.UseInput("ab\x01q\n");
  con->Key(false);
  EXPECT_EQ(GetChoice(), 'B');
  EXPECT_EQ(GetChoice(), 1);
  EXPECT_EQ(GetChoice(), 'Q');
  EXPECT_EQ(state.Screen(), "bq");
}

TEST(TypedNumbers, SeveralValuesMayStandOnOneLineOrOnSeveral) {
  StateFixture state;
  state.UseInput("1 2\n3 4.5\n-6e1\n");
  double a = 0, b = 0, c = 0, d = 0, e = 0;
  AskDoubles("P1 ", {&a, &b, &c});
  AskDoubles("P2 ", {&d});
  AskDoubles("P3 ", {&e});
  EXPECT_EQ(std::vector<double>({a, b, c, d, e}), std::vector<double>({1, 2, 3, 4.5, -60}));
  EXPECT_EQ(state.Screen(), "P1 P2 P3 ");
}

TEST(TypedNumbers, AWordThatIsNotANumberIsRefusedAndThePromptAskedAgain) {
  StateFixture state;
  // The refused attempt's good values are not kept and the rest of its line is dropped.
  state.UseInput("7 x7 8\n9 10\n11\n");
  double a = -1, b = -1, c = -1;
  AskDoubles("Point ", {&a, &b, &c});
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 11);
  EXPECT_EQ(state.Screen(), "Point \nError: \"x7\" is not a number\nPoint ");
}

TEST(TypedNumbers, ARefusedLastWordDropsNoFurtherLine) {
  StateFixture state;
  state.UseInput("7cm\n5\n");
  double a = 0;
  AskDoubles("R ", {&a});
  EXPECT_EQ(a, 5);
  EXPECT_EQ(state.Screen(), "R \nError: \"7cm\" is not a number\nR ");
}

TEST(TypedNumbers, WholeWordConversions) {
  struct Row {
    const char* word;
    bool isDouble;
    bool isInt;
  };
  for (Row row : {Row{"12", true, true},
                  {"-3", true, true},
                  {"1e2", true, false},
                  {"0.5", true, false},
                  {"1.5,2", false, false},
                  {"7cm", false, false},
                  {"", false, false},
                  {"2147483647", true, true},
                  {"2147483648", true, false},
                  {"-2147483649", true, false},
                  {"inf", true, false},
                  {"0x10", true, false}}) {
    SCOPED_TRACE(row.word);
    double d;
    long double ld;
    int i;
    EXPECT_EQ(ParseDouble(row.word, &d), row.isDouble);
    EXPECT_EQ(ParseLongDouble(row.word, &ld), row.isDouble);
    EXPECT_EQ(ParseInt(row.word, &i), row.isInt);
  }
}

TEST(TypedNumbers, IntegersAndLongDoubles) {
  StateFixture state;
  state.UseInput("2.5\n4\n0.1\n");
  int n = 0;
  long double x = 0;
  AskInt("Segments ", &n);
  AskLongDouble("Angle ", &x);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(x, 0.1L);
  EXPECT_EQ(state.Screen(), "Segments \nError: \"2.5\" is not a number\nSegments Angle ");
}

// One read of each kind, its result as text: "k" a key, "c" a menu choice, "w" a word, "d" a
// point of three doubles, "l" a long double, "i" an integer.
std::string ReadOne(const std::string& kind) {
  if (kind == "k") return std::string(1, static_cast<char>(con->Key(false)));
  if (kind == "c") return std::string(1, static_cast<char>(GetChoice()));
  if (kind == "w") return con->Word();
  if (kind == "d") {
    double x = 0, y = 0, z = 0;
    AskDoubles("", {&x, &y, &z});
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
  }
  if (kind == "l") {
    long double v = 0;
    AskLongDouble("", &v);
    return std::to_string(static_cast<double>(v));
  }
  int n = 0;
  AskInt("", &n);
  return std::to_string(n);
}

TEST(ScriptInput, CommentLinesAreSkippedByEveryRead) {
  struct Row {
    std::string input;
    std::vector<std::string> reads;
    std::vector<std::string> expected;
  };
  std::vector<Row> rows = {
      {"# the File menu\nf\n", {"k"}, {"f"}},
      {"#\n#x\nq\n", {"c"}, {"Q"}},
      {"# name\nscene.pov\n", {"w"}, {"scene.pov"}},
      {"1\n# between the numbers of a point\n2\n\n# again\n3\n",
       {"d"},
       {"1.000000 2.000000 3.000000"}},
      {"# angle\n360\n", {"l"}, {"360.000000"}},
      {"# segments\n24\n", {"i"}, {"24"}},
      {"x\n# after a refused word\n7\n", {"i"}, {"7"}},
      {"f\n# an Enter key follows\n\nq\n", {"k", "k", "k"}, {"f", "\n", "q"}},
      {"#a\r\n#b \t\nk\n", {"k"}, {"k"}},
      // Only a line that begins with "#" is a comment.
      {"f#\n", {"k", "k"}, {"f", "#"}},
      {" #name\n", {"w"}, {"#name"}},
      {"one #two\n", {"w", "w"}, {"one", "#two"}},
      {" #\n", {"k", "k"}, {" ", "#"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    StateFixture state;
    state.UseInput(row.input);
    for (size_t i = 0; i < row.reads.size(); ++i) {
      EXPECT_EQ(ReadOne(row.reads[i]), row.expected[i]) << "read " << i;
    }
  }
}

TEST(ScriptInput, ACommentToTheEndOfInputEndsEveryRead) {
  for (std::string kind : {"k", "w", "d"}) {
    SCOPED_TRACE(kind);
    StateFixture state;
    state.UseInput("# the last line, with no line end");
    EXPECT_THROW(ReadOne(kind), InputEnded);
  }
}

TEST(ScriptInput, ANameBetweenDoubleQuotesMayHoldBlanks) {
  struct Row {
    std::string input;
    std::string name;
    std::string next;  // the word read after it
  };
  std::vector<Row> rows = {
      {"scene.pov\nnext\n", "scene.pov", "next"},
      {"\"my scene.pov\"\nnext\n", "my scene.pov", "next"},
      {"  \"my  scene.pov\"  \nnext\n", "my  scene.pov", "next"},
      {"\"a b\" next\n", "a b", "next"},
      {"\"a\" b\"\nnext\n", "a\" b", "next"},  // up to the last quote of the line
      {"\"x\"\nnext\n", "x", "next"},
      {"\"\"x\"\"\nnext\n", "\"x\"", "next"},
      {"\"x\nnext\"\n", "\"x", "next\""},  // no closing quote on its line: one word
      {"\"\"\nnext\n", "\"\"", "next"},
      {"# a comment\n\"my scene.pov\"\nnext\n", "my scene.pov", "next"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    StateFixture state;
    state.UseInput(row.input);
    EXPECT_EQ(con->Line(), row.name);
    EXPECT_EQ(con->Word(), row.next);
  }
}

}  // namespace
