// The menus, the status block and the File and Properties actions, through the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/harness.h"
#include "support/texts.h"

namespace {

// secondLine goes in unpadded, so it has to be 64 columns wide like the bars, or the right border
// moves and the screens built on it no longer match. Columns count here, not bytes: the border
// characters take several bytes each in UTF-8.
std::string Banner(const std::string& secondLine) {
  return "╔" + Bar(64) + "╗\n" +
         "║                             Ondrel                             ║\n" + "╠" + Bar(64) +
         "╣\n" + "║" + secondLine + "║\n" + "╚" + Bar(64) + "╝\n\n";
}

// The last line has neither a blank nor a line end behind it. The echo of the next key therefore
// follows the object directly, which is why the expected screens read status + "q" + next screen.
// The object text carries the type in parentheses too, as in "Top (intersection)".
std::string Status(const std::string& cap, const std::string& type, const std::string& file,
                   const std::string& name, const std::string& obj, const std::string& object) {
  return "\t Capped Cylinders Status = " + cap + " \n" + "\t Scene File Type         = " + type +
         " \n" + "\t Scene File Status       = " + file + " \n" +
         "\t Scene File Name         = " + name + " \n" + "\t Object Status           = " + obj +
         " \n" + "\t Object Name             = " + object;
}

// What a run shows before any key: the type already reads union although no object has been
// started.
const std::string kStartStatus = Status("OFF", "POV", "OFF", "NONE", "OFF", "NONE (union)");

// A form feed starts a screen in these sessions; on a terminal an escape sequence takes its place,
// as the Terminal tests check. The blanks behind the choices are part of the expected bytes.
const std::string kMainScreen =
    "\f" + Banner(" ONDREL 1.2                                                     ") +
    "e(X)it       \n\n(A)dd        \n(C)onstruct  \n(F)iler      \n(P)roperties \n\n\n\n\n\n\n";

const std::string kAddScreen =
    "\f" + Banner("                         Add Objects                            ") +
    "(Q)uit              \n\n(C)ube              \nc(Y)linder          \n"
    "(S)phere            \nc(O)ne              \n(P)yramid           \n"
    "(T)rianglular patch \n(V)iewpoint         \n(L)ightsource       \n\n";

const std::string kConstScreen =
    "\f" + Banner("                        Construct Objects                       ") +
    "(Q)uit            \n\nz (E)xtrusion     \ncomplex (P)olygon \n(S)weep surface   "
    "\n\n\n\n\n\n\n\n";

const std::string kFileScreen =
    "\f" + Banner("                         File Operations                        ") +
    "(Q)uit              \n\n(F)ile   open/close \n(O)bject start/end  \n\n\n\n\n\n\n\n\n";

const std::string kPropsScreen =
    "\f" + Banner("                           Properties                           ") +
    "(Q)uit                              \n\n(C)apped cylinders on/off           \n"
    "(T)oggle output file type (DKB/POV) \n\n\n\n\n\n\n\n\n";

// The prompt screens have a narrower box than the menus: inner has to fill 56 columns, not 64.
std::string Heading(const std::string& inner) {
  return "╔" + Bar(56) + "╗\n║" + inner + "║\n╚" + Bar(56) + "╝\n\n";
}

const std::string kOpenHeading =
    Heading("                    Open Scene File                     ");
const std::string kStartHeading =
    Heading("                      Start Object                      ");
const std::string kTypeHeading =
    Heading("                    Toggle File Type                    ");

// The use of a declared object in the scene. Scale 1 with zero rotation and translation leaves it
// as declared; the blanks at the line ends count, since files are compared byte for byte.
std::string PovInstance(const std::string& name) {
  return "composite \n  {       \n   object \n     {    \n      " + name + "  \n" +
         "        scale     < 1.000000 1.000000 1.000000 > \n"
         "        rotate    < 0.000000 0.000000 0.000000 > \n"
         "        translate < 0.000000 0.000000 0.000000 > \n"
         "        texture { color White } \n     }   \n   }     \n\n";
}

// An object that was started and ended with nothing added: a declaration whose type block is
// empty, then its instance. Sessions that add members need another expected text.
std::string PovObject(const std::string& name, const std::string& type) {
  return "#declare " + name + " = \n\n  object      \n    {         \n     " + type +
         "       \n       {      \n       } \n    }    \n\n" + PovInstance(name);
}

TEST(MainMenu, StartsWithBannerChoicesAndStatusAndLeavesOnX) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "x\n");
  EXPECT_EQ(run.status, 0);
  // The x at the end is the echo of the key that leaves the menu.
  EXPECT_EQ(run.screen, kMainScreen + kStartStatus + "x");
  EXPECT_FALSE(FileExists(dir.File("scene.pov")));
}

TEST(MainMenu, WithPreviewTheViewChoiceTakesTheFirstEmptyLineBelowProperties) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "x\n", {"--preview"});
  EXPECT_EQ(run.status, 0);
  std::string expected = "\f";
  expected += Banner(" ONDREL 1.2                                                     ");
  // "(V)iew" and its seven blanks are 13 characters and stand on a line that was empty before. No
  // line end is added, so the whole screen grows by exactly 13.
  expected +=
      "e(X)it       \n\n(A)dd        \n(C)onstruct  \n(F)iler      \n(P)roperties \n"
      "(V)iew       \n\n\n\n\n\n";
  EXPECT_EQ(run.screen, expected + kStartStatus + "x");
  // The same screen, line for line, but for the one line.
  EXPECT_EQ(run.screen.size(), (kMainScreen + kStartStatus + "x").size() + 13);
}

TEST(MainMenu, WithoutPreviewVIsAKeyNoChoiceTakes) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "v\nx\n");
  // The key is echoed and the same menu drawn again, which is how an unknown key looks in the
  // other menus too.
  EXPECT_EQ(run.screen, kMainScreen + kStartStatus + "v" + kMainScreen + kStartStatus + "x");
}

TEST(MainMenu, EachMenuKeyInEitherCaseShowsItsMenu) {
  struct Row {
    std::string keys;
    std::string screen;
  };
  std::vector<Row> rows = {{"a", kAddScreen},   {"A", kAddScreen},  {"c", kConstScreen},
                           {"C", kConstScreen}, {"f", kFileScreen}, {"F", kFileScreen},
                           {"p", kPropsScreen}, {"P", kPropsScreen}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    TempDir dir;
    // The line end right behind a key is swallowed with it: "a\nq\nx\n" is three keys, and the
    // expected screen has no extra redraw between them.
    RunResult run = RunSession(dir.path(), row.keys + "\nq\nx\n");
    EXPECT_EQ(run.screen, kMainScreen + kStartStatus + row.keys + row.screen + kStartStatus + "q" +
                              kMainScreen + kStartStatus + "x");
  }
}

TEST(MainMenu, KeysOutsideATableOnlyRedraw) {
  // Q in the main menu, X in a lower menu, digits, blanks, punctuation and Enter.
  TempDir dir;
  // One line end behind a key is dropped, a second one counts as Enter. So ".\n\n" redraws the
  // main menu twice, once for the dot and once for Enter, which shows no echo. The blanks around x
  // are keys of their own, each echoed and followed by a redraw of the Add menu.
  RunResult run = RunSession(dir.path(), "q7.\n\na x q\nx\n");
  std::string main = kMainScreen + kStartStatus;
  std::string add = kAddScreen + kStartStatus;
  EXPECT_EQ(run.screen, main + "q" + main + "7" + main + "." + main + main + "a" + add + " " + add +
                            "x" + add + " " + add + "q" + main + "x");
}

TEST(PropsMenu, SwitchesShowTheirNewValuesAndReturn) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "p\nc\nc\nt\nt\nq\nx\n");
  std::string props = kPropsScreen;
  // A key's effect shows in the status of the screen after its echo. The first c is pressed under
  // OFF, the second under ON, and the first t again under OFF; DKB stands only on the screen where
  // the second t is pressed.
  EXPECT_EQ(run.screen, kMainScreen + kStartStatus + "p" + props + kStartStatus + "c" + props +
                            Status("ON", "POV", "OFF", "NONE", "OFF", "NONE (union)") + "c" +
                            props + kStartStatus + "t" + props +
                            Status("OFF", "DKB", "OFF", "NONE", "OFF", "NONE (union)") + "t" +
                            props + kStartStatus + "q" + kMainScreen + kStartStatus + "x");
}

const std::vector<std::string> kPov37Args = {"--pov", "3.7"};

// The run's POV language shows in the status block; the type switch goes to DKB and back to
// the same POV language. --pov 1.0 is the run with no option.
TEST(PropsMenu, ThePovLanguageOfTheRunShowsInTheStatusAndOutlivesTheTypeSwitch) {
  const std::string keys = "p\nt\nt\nq\nx\n";
  std::string props = kPropsScreen;
  // The text given as pov has to appear at the start, after the second t and back in the main
  // menu. Between the two switches the status reads DKB whatever language the run was given.
  auto screen = [&](const std::string& pov) {
    std::string start = Status("OFF", pov, "OFF", "NONE", "OFF", "NONE (union)");
    return kMainScreen + start + "p" + props + start + "t" + props +
           Status("OFF", "DKB", "OFF", "NONE", "OFF", "NONE (union)") + "t" + props + start + "q" +
           kMainScreen + start + "x";
  };
  struct Row {
    std::vector<std::string> args;
    std::string pov;
  };
  // The option is accepted as two arguments or as one with an equals sign. 1.0 shows as plain
  // "POV", the same as no option.
  for (const Row& row : {Row{{"--pov", "3.7"}, "POV 3.7"}, Row{{"--pov=3.7"}, "POV 3.7"},
                         Row{{"--pov", "1.0"}, "POV"}, Row{{}, "POV"}}) {
    // The number of arguments tells apart rows that expect the same text: "POV 2" is --pov 1.0,
    // "POV 0" is no option.
    SCOPED_TRACE(row.pov + " " + std::to_string(row.args.size()));
    TempDir dir;
    RunResult run = RunSession(dir.path(), keys, row.args);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.screen, screen(row.pov));
  }
}

// With --pov 3.7 a DKB file and, with --pov 1.0, a POV file are byte for byte those of a run
// with no option.
TEST(FileMenu, OnlyThePov37RunChangesTheFile) {
  // Opens s.txt, starts the union Legs, adds a cube and a sphere from the Add menu, then goes back
  // to the File menu to end the object and close the file. The file thus holds real members and
  // not just its head.
  const std::string objects =
      "f\nf\ns.txt\no\nLegs\nu\nq\na\nc\n0 0 0\n1 2 3\n0 0 0\n\ns\n1 1 1\n2\n\nq\n"
      "f\no\nf\nq\nx\n";
  struct Row {
    std::string type;  // Properties keys before the file is opened
    std::vector<std::string> args;
    // Whether the run with args has to write the same bytes as the run without; false demands a
    // difference.
    bool same;
  };
  for (const Row& row : {Row{"p\nt\nq\n", {"--pov", "3.7"}, true}, Row{"", {"--pov", "1.0"}, true},
                         Row{"", {"--pov", "3.7"}, false}}) {
    SCOPED_TRACE(row.type + row.args[1]);
    // Each run gets a folder of its own, so that neither opens s.txt over the other's and keeps a
    // backup.
    TempDir plain, given;
    ASSERT_EQ(RunSession(plain.path(), row.type + objects).status, 0);
    ASSERT_EQ(RunSession(given.path(), row.type + objects, row.args).status, 0);
    std::string before = ReadFile(plain.File("s.txt"));
    std::string after = ReadFile(given.File("s.txt"));
    // Two files that are empty or hold little more than a head would also be equal, so the
    // comparison counts only with real contents.
    EXPECT_GT(before.size(), 300u);
    EXPECT_EQ(before == after, row.same) << after;
  }
}

TEST(FileMenu, APov37FileHasItsHeadAndItsObjectsInThatLanguage) {
  TempDir dir;
  // In the File menu o works as a switch: one press starts an object, the next ends it. The name
  // may follow on the next line, as Legs does, or behind a blank on the same line, as Top does;
  // the blank is not part of the name.
  RunResult run = RunSession(dir.path(), "ff s.pov\no\nLegs\nu\no\no Top\ni\no\no Hole\nd\no\nqx\n",
                             kPov37Args);
  EXPECT_EQ(run.status, 0);
  // In this language the type block is the declared value itself, with no object or composite
  // wrapped around it, and the color sits in a pigment. That is why PovObject cannot serve here.
  auto object = [](const std::string& name, const std::string& type) {
    return "#declare " + name + " = " + type + " {\n}\n\nobject {\n  " + name + "\n" +
           "  scale <1.000000, 1.000000, 1.000000>\n  rotate <0.000000, 0.000000, 0.000000>\n" +
           "  translate <0.000000, 0.000000, 0.000000>\n" +
           "  texture { pigment { color White } }\n}\n\n";
  };
  EXPECT_EQ(ReadFile(dir.File("s.pov")), std::string(kPov37Includes) + object("Legs", "union") +
                                             object("Top", "intersection") +
                                             object("Hole", "difference"));
}

// The member a POV-Ray 3.7 object holds back is in the file when the input ends.
TEST(EndOfInput, APov37ObjectOfOneMemberIsFinishedAsThatMemberDeclared) {
  TempDir dir;
  // The input stops with Ball still open and the file not closed, so finishing both is left to the
  // end of the run.
  RunResult run =
      RunSession(dir.path(), "f\nf\ns.pov\no\nBall\nu\nq\na\ns\n1 2 3\n0.5\n\n", kPov37Args);
  EXPECT_EQ(run.status, 0) << run.errors;
  // Ball was started as a union, but with a single member the sphere itself is declared and no
  // union appears. The instance below it is the same as for an object of several members.
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            std::string(kPov37Includes) +
                "#declare Ball =\n\tsphere { <1.000000, 2.000000, 3.000000>, 0.500000 }\n\n"
                "object {\n  Ball\n  scale <1.000000, 1.000000, 1.000000>\n"
                "  rotate <0.000000, 0.000000, 0.000000>\n"
                "  translate <0.000000, 0.000000, 0.000000>\n"
                "  texture { pigment { color White } }\n}\n\n");
}

TEST(FileMenu, OpeningThenClosingLeavesTheIncludeLinesOfEachType) {
  // The DKB keys end with q, back in the main menu, so both rows can go on with the same keys to
  // open and close the file.
  for (auto [typeKeys, includes] : {std::pair{"", kPovIncludes}, {"pt\nq\n", kDkbIncludes}}) {
    SCOPED_TRACE(includes);
    TempDir dir;
    RunResult run = RunSession(dir.path(), std::string(typeKeys) + "f\nf\nscene.txt\nf\nq\nx\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.File("scene.txt")), includes);
  }
}

TEST(FileMenu, OpenScreenAndStatusShowTheFile) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "ff scene.pov\nqx\n");
  std::string open = Status("OFF", "POV", "ON", "scene.pov", "OFF", "NONE (union)");
  // Menu keys are echoed, but the typed file name is not: the File menu follows directly on the
  // prompt. The leading blank of " scene.pov" is gone from the status as well.
  EXPECT_EQ(run.screen, kMainScreen + kStartStatus + "f" + kFileScreen + kStartStatus + "f" + "\f" +
                            kOpenHeading + "\nEnter Scene Filename " + kFileScreen + open + "q" +
                            kMainScreen + open + "x");
  EXPECT_EQ(ReadFile(dir.File("scene.pov")), kPovIncludes);
}

TEST(FileMenu, ObjectsOfEachTypeAreDeclaredAndInstantiated) {
  TempDir dir;
  // The last two objects get X and a bare Enter as their type and both become unions. The object
  // before them was a difference, so a union is the fallback and not the type used last. The same
  // name twice is accepted and written twice.
  RunResult run = RunSession(
      dir.path(),
      "ff s.pov\no\nLegs\nu\no\no Top\ni\no\no Hole\nd\no\no\nSame\nX\no\no\nSame\n\no\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            std::string(kPovIncludes) + PovObject("Legs", "union") +
                PovObject("Top", "intersection") + PovObject("Hole", "difference") +
                PovObject("Same", "union") + PovObject("Same", "union"));
}

TEST(FileMenu, StartObjectScreenAndStatusAfterEnding) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "pt\nq\nff s.dkb\no\nTop\ni\no\nqx\n");
  std::string started = Status("OFF", "DKB", "ON", "s.dkb", "ON", "Top (intersection)");
  // Ending an object resets its name to NONE but leaves its type, so the status reads "NONE
  // (intersection)" and not the "NONE (union)" of a fresh run.
  std::string ended = Status("OFF", "DKB", "ON", "s.dkb", "OFF", "NONE (intersection)");
  // The part of the session from the File menu with the file open to the q that leaves it. The
  // name typed at the prompt is not echoed, while the type key i is.
  std::string expected = kFileScreen + Status("OFF", "DKB", "ON", "s.dkb", "OFF", "NONE (union)") +
                         "o" + "\f" + kStartHeading + "\nEnter Object Name " +
                         "\nEnter Csg Object Type \n\n    (U)nion           " +
                         "\n    (I)ntersection    \n    (D)ifference    \ni" + kFileScreen +
                         started + "o" + kFileScreen + ended + "q";
  EXPECT_NE(run.screen.find(expected), std::string::npos) << run.screen;
  EXPECT_EQ(ReadFile(dir.File("s.dkb")),
            std::string(kDkbIncludes) + DkbObject("Top", "intersection"));
}

TEST(FileMenu, StartingAnObjectWithoutAFileIsRefused) {
  TempDir dir;
  // The first line end belongs to the key o, the second answers "Press Enter to Return". With one
  // fewer, the q would be read by that prompt instead of the menu.
  RunResult run = RunSession(dir.path(), "fo\n\nqx\n");
  EXPECT_EQ(run.screen, kMainScreen + kStartStatus + "f" + kFileScreen + kStartStatus + "o" + "\f" +
                            kStartHeading +
                            "\nError: Scene File has not been opened\n\nPress Enter to Return " +
                            kFileScreen + kStartStatus + "q" + kMainScreen + kStartStatus + "x");
}

TEST(PropsMenu, TheTypeCannotChangeWhileAFileIsOpen) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "ff s.pov\nqpt\n\nqx\n");
  std::string open = Status("OFF", "POV", "ON", "s.pov", "OFF", "NONE (union)");
  // The status after the refusal is the one before it: the type stays POV and the file stays open,
  // and the file below holds its POV head and nothing more.
  EXPECT_NE(run.screen.find(kPropsScreen + open + "t" + "\f" + kTypeHeading +
                            "\nError: Output File has already been opened\n\n" +
                            "Press Enter to Return " + kPropsScreen + open + "q"),
            std::string::npos)
      << run.screen;
  EXPECT_EQ(ReadFile(dir.File("s.pov")), kPovIncludes);
}

TEST(FileMenu, ClosingTheFileOrLeavingEndsTheOpenObjectFirst) {
  for (std::string finish : {"f\nqx\n", "qx\n", "q"}) {  // close, eXit, end of input
    SCOPED_TRACE(finish);
    TempDir dir;
    // Chair is still open when each of the endings comes, so its closing lines and its instance
    // can only come from the ending itself.
    RunResult run = RunSession(dir.path(), "ff s.pov\no Chair\nd\n" + finish);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.File("s.pov")),
              std::string(kPovIncludes) + PovObject("Chair", "difference"));
  }
}

TEST(FileMenu, AFileThatCannotBeCreatedLeavesStatusOffWithTheTypedName) {
  TempDir dir;
  // The empty line after the name answers the error of the failed open; the second empty line,
  // after o, answers the refusal to start an object.
  RunResult run = RunSession(dir.path(), "ff nowhere/s.pov\n\no\n\nqx\n");
  // The status keeps the name as typed although the file is OFF, so a name in the status does not
  // mean that a file is open.
  EXPECT_NE(run.screen.find(kFileScreen +
                            Status("OFF", "POV", "OFF", "nowhere/s.pov", "OFF", "NONE (union)")),
            std::string::npos);
  // Starting an object is then refused like with no file at all.
  EXPECT_NE(run.screen.find("\nError: Scene File has not been opened\n\n"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

TEST(FileMenu, AFullDiskIsReportedWhenTheFileIsClosed) {
  TempDir dir;
  // Opening /dev/full succeeds and writing to it fails with "No space left on device", so the
  // error cannot show up at the open. Here it is reported when f closes the file.
  RunResult run = RunSession(dir.path(), "ff /dev/full\nf\n\nqx\n");
  // The report has a screen of its own without a heading box. After Enter the status is that of a
  // fresh run: a failed close still lets go of the file and its name.
  EXPECT_NE(run.screen.find("\fError: Scene File could not be written: No space left on device\n\n"
                            "Press Enter to Return " +
                            kFileScreen + kStartStatus),
            std::string::npos)
      << run.screen;
  EXPECT_EQ(run.status, 0);
}

TEST(FileMenu, AFullDiskAtTheEndOfTheRunIsReportedOnStandardError) {
  TempDir dir;
  // Name and type stand on one line here: the blank behind T ends the name, and u is read as the
  // type key. x then leaves with both the object and the file open.
  RunResult run = RunSession(dir.path(), "ff /dev/full\no T u\nqx\n");
  // No menu is left to show the failure, so it goes to standard error and the exit status becomes
  // 1. When the same failure is reported at a close from the menu, the run still ends with 0.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "Error: Scene File could not be written: No space left on device\n");
}

TEST(EndOfInput, AtEveryReadOfTheFrameworkTheFileIsComplete) {
  // Each session stops at a different read, and scene is what s.pov must then hold; an empty scene
  // means the file must not exist.
  struct Row {
    const char* where;
    std::string session;
    std::string scene;
  };
  std::string table = std::string(kPovIncludes) + PovObject("T", "union");
  // An object counts from the moment its type is known. Cut off at the name or at the type key, it
  // leaves nothing behind but the head of the file; cut off after "T u", it is written whole.
  std::vector<Row> rows = {
      {"menu key with an object open", "ff s.pov\no T u\n", table},
      {"object name", "ff s.pov\no", kPovIncludes},
      {"csg type key", "ff s.pov\no T", kPovIncludes},
      {"press enter after a refusal", "ff s.pov\nqpt", kPovIncludes},
      {"scene file name", "ff", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    TempDir dir;
    RunResult run = RunSession(dir.path(), row.session);
    EXPECT_EQ(run.status, 0);
    if (row.scene.empty()) {
      EXPECT_FALSE(FileExists(dir.File("s.pov")));
    } else {
      EXPECT_EQ(ReadFile(dir.File("s.pov")), row.scene);
    }
  }
}

TEST(Terminal, KeysAreReadAtOnceAndTheRestOfATypedLineIsNotAKey) {
  TempDir dir;
  PtySession pty(dir.path());
  // The object line of the status is the last thing a menu draws, so once it has arrived the whole
  // menu is on the screen and the next key can be sent.
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.Send("F");
  ASSERT_TRUE(pty.WaitFor("File Operations"));
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.Send("f");
  ASSERT_TRUE(pty.WaitFor("Enter Scene Filename "));
  // The Enter key of a terminal sends \r, not \n; the terminal hands it to the program as a line
  // end.
  pty.Send("scene.pov\r");
  ASSERT_TRUE(pty.WaitFor("scene.pov"));  // the terminal's own echo of the typed name
  ASSERT_TRUE(pty.WaitFor("Scene File Name         = scene.pov"));
  pty.Send("o");
  ASSERT_TRUE(pty.WaitFor("Enter Object Name "));
  pty.Send("Lamp\r");
  // The terminal puts a \r before each \n the program writes, hence the \r\n in the awaited text.
  ASSERT_TRUE(pty.WaitFor("(D)ifference    \r\n"));
  // The line end that finished the name is not taken as the type key: D is.
  pty.Send("d");
  ASSERT_TRUE(pty.WaitFor("d"));
  ASSERT_TRUE(pty.WaitFor("Lamp (difference)"));
  // x leaves with Lamp and the file still open, and the run has to finish both.
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("scene.pov")),
            std::string(kPovIncludes) + PovObject("Lamp", "difference"));
  // Both flags set means the terminal is back in line mode with its own echo, as the shell expects
  // it after the run.
  EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), static_cast<unsigned>(ICANON | ECHO));
}

TEST(Terminal, ClearsTheScreenWithEscapeSequences) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.Send("x");
  EXPECT_EQ(pty.Wait(), 0);
  // rfind with position 0 matches at the very start or not at all, so this checks a prefix: cursor
  // home, clear screen, then the top left corner of the banner, with nothing written before them.
  EXPECT_EQ(pty.Screen().rfind("\x1b[H\x1b[2J╔", 0), 0u);
}

TEST(Terminal, ASignalWhileAPromptWaitsFinishesTheFileAndRestoresTheTerminal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneNamePrompt());
    pty.Send("s.pov\r");
    ASSERT_TRUE(pty.WaitFor("= s.pov"));
    // o starts the object, T and \r give its name, u its type.
    pty.Send("oT\ru");
    ASSERT_TRUE(pty.WaitFor("T (union)"));
    pty.Send("oo");  // ends T and starts the next object, whose name is asked for
    ASSERT_TRUE(pty.WaitFor("Enter Object Name "));
    pty.Signal(sig);
    // The exit status follows the shell's convention of 128 plus the signal number: 130 for
    // SIGINT, 143 for SIGTERM.
    EXPECT_EQ(pty.Wait(), 128 + sig);
    // T was ended before the signal came and stands whole in the file. The object whose name was
    // being asked for leaves no trace.
    EXPECT_EQ(ReadFile(dir.File("s.pov")), std::string(kPovIncludes) + PovObject("T", "union"));
    EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), static_cast<unsigned>(ICANON | ECHO));
  }
}

TEST(Terminal, ASignalWhileAKeyWaitsEndsTheOpenObjectAndRestoresTheTerminal) {
  TempDir dir;
  PtySession pty(dir.path());
  // On failure the last 900 characters of the screen are shown. The size is compared first because
  // the subtraction is unsigned and would wrap around on a shorter screen.
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T", 'i'))
      << pty.Screen().substr(pty.Screen().size() > 900 ? pty.Screen().size() - 900 : 0);
  EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), 0u);  // key mode while the menu waits
  pty.Signal(SIGTERM);
  // 128 + 15, the number of SIGTERM.
  EXPECT_EQ(pty.Wait(), 143);
  // T was still open when the signal arrived, so its closing lines and its instance were written
  // on the way out.
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            std::string(kPovIncludes) + PovObject("T", "intersection"));
  EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), static_cast<unsigned>(ICANON | ECHO));
}

// The session keys that make the scene file type `type` the current one, from the main menu.
std::string ChooseType(const std::string& type) {
  // A run starts with POV, which therefore needs no keys. For DKB, p and t make the switch and q
  // returns to the main menu, where the caller's keys go on.
  return type == "DKB" ? "pt\nq\n" : "";
}

// The bytes of a scene file that was opened but holds no object yet.
const char* Includes(const std::string& type) {
  return type == "DKB" ? kDkbIncludes : kPovIncludes;
}

TEST(FileMenu, OpeningOverAFileKeepsTheNonEmptyOneAsItsBackupAndSaysSoOnce) {
  struct Row {
    std::string what;
    bool before;      // scene.pov exists before the run
    std::string old;  // its bytes
    bool oldBackup;   // scene.pov~ exists before the run
    bool kept;        // scene.pov~ holds `old` afterwards
  };
  // An empty file is not kept, so no scene.pov~ appears for it. An older backup gives way to the
  // newer file: scene.pov~ goes from "older" to "box".
  std::vector<Row> rows = {
      {"no file", false, "", false, false},
      {"an empty file", true, "", false, false},
      {"a file of a sphere", true, "sphere { <0 0 0> 1 }\n", false, true},
      {"a file and an older backup", true, "box\n", true, true},
  };
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.what);
      TempDir dir;
      if (row.before) WriteFile(dir.File("scene.pov"), row.old);
      if (row.oldBackup) WriteFile(dir.File("scene.pov~"), "older\n");
      RunResult run = RunSession(dir.path(), ChooseType(type) + "ff scene.pov\nqx\n");
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(ReadFile(dir.File("scene.pov")), Includes(type));
      std::string status = Status("OFF", type, "ON", "scene.pov", "OFF", "NONE (union)");
      std::string note = "\nPrevious scene.pov kept as scene.pov~";
      // The File menu drawn right after the open shows the note once, the echo behind it.
      EXPECT_NE(run.screen.find(kFileScreen + status + (row.kept ? note : "") + "q" + kMainScreen +
                                status + "x"),
                std::string::npos)
          << run.screen;
      // This looks at the whole session, so a row without a backup must not show the note on some
      // other screen either.
      EXPECT_EQ(run.screen.find(note) != std::string::npos, row.kept);
      if (row.kept) {
        EXPECT_EQ(ReadFile(dir.File("scene.pov~")), row.old);
      } else {
        EXPECT_FALSE(FileExists(dir.File("scene.pov~")));
      }
    }
  }
}

// The file from before the run stays NAME~ however often the run opens the name; each file
// the run wrote under it before is kept under a number of its own.
TEST(FileMenu, TheSameNameOpenedAgainInARunKeepsEachSceneItWroteUnderANumber) {
  for (const std::string type : {"POV", "DKB"}) {
    for (bool before : {true, false}) {
      SCOPED_TRACE(type + (before ? ": over ORIGINAL" : ": no file before"));
      TempDir dir;
      if (before) WriteFile(dir.File("scene.pov"), "ORIGINAL\n");
      // Each "f f scene.pov" closes the file, which ends the open object, and opens the same name
      // again; the blank between them is a key without a choice and just redraws the menu. The
      // three opens leave the scene with T, then the one with U, then a file with no object.
      RunResult run =
          RunSession(dir.path(), ChooseType(type) + "ff scene.pov\no T u\nf f scene.pov\n" +
                                     "o\nU\ni\nf f scene.pov\nqx\n");
      EXPECT_EQ(run.status, 0);
      if (before) {
        EXPECT_EQ(ReadFile(dir.File("scene.pov~")), "ORIGINAL\n");
      } else {
        EXPECT_FALSE(FileExists(dir.File("scene.pov~")));
      }
      auto object = [&](const std::string& name, const std::string& csg) {
        return type == "DKB" ? DkbObject(name, csg) : PovObject(name, csg);
      };
      // The numbers start at 2 even when no file was there before the run. The plain scene.pov~ is
      // reserved for a file from before, so its absence does not move the others up.
      EXPECT_EQ(ReadFile(dir.File("scene.pov~2")), Includes(type) + object("T", "union"));
      EXPECT_EQ(ReadFile(dir.File("scene.pov~3")), Includes(type) + object("U", "intersection"));
      EXPECT_EQ(ReadFile(dir.File("scene.pov")), Includes(type));
      // Each note once, on the menu after its open, the echo of the next key behind it.
      for (const std::string kept : {"scene.pov~o", "scene.pov~2o", "scene.pov~3q"}) {
        // Each kept name ends with the echo of the next key. Without it "scene.pov~" would also be
        // found inside "scene.pov~2", and the first note could not be told from the second.
        const std::string note = "\nPrevious scene.pov kept as " + kept;
        size_t at = run.screen.find(note);
        if (kept == "scene.pov~o" && !before) {
          EXPECT_EQ(at, std::string::npos) << run.screen;
        } else {
          EXPECT_NE(at, std::string::npos) << kept << "\n" << run.screen;
          // Searching on from just behind the first hit shows that later menus do not repeat the
          // note.
          EXPECT_EQ(run.screen.find(note, at + 1), std::string::npos) << kept;
        }
      }
    }
  }
}

// lstat looks at the link itself and does not follow it, so a link that leads nowhere counts as
// well. A path with nothing there gives false.
bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// readlink does not end its text with a NUL, so the string is built from the returned length. The
// result is empty when the path is not a link or cannot be read.
std::string LinkText(const std::string& path) {
  char text[4096];
  ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "" : std::string(text, static_cast<size_t>(n));
}

// A name that is a symbolic link: its file is kept and written afresh, the link stays a link
// and leads to the new file, and the note names where the old file went.
TEST(FileMenu, ALinkIsFollowedAndItsFileKeptTheLinkStaysALink) {
  struct Row {
    std::string what, name;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it leads to
    std::string old;  // the file's bytes before, "" for no file
  };
  // "FULL/" stands for the real path of the temporary folder, which is not known until the row
  // runs; the loop that makes the links puts it in. The last row's link leads to a file that does
  // not exist, so opening it has to create real.pov and has nothing to keep.
  const std::vector<Row> rows = {
      {"a link to a file", "link.pov", {{"link.pov", "real.pov"}}, "ORIGINAL\n"},
      {"a link to a link to a file",
       "chain.pov",
       {{"link.pov", "real.pov"}, {"chain.pov", "link.pov"}},
       "ORIGINAL\n"},
      {"a link in a folder to a file above it",
       "sub/up.pov",
       {{"sub/up.pov", "../real.pov"}},
       "ORIGINAL\n"},
      {"a link by its full name", "full.pov", {{"full.pov", "FULL/real.pov"}}, "ORIGINAL\n"},
      {"a link to a file not there yet", "link.pov", {{"link.pov", "real.pov"}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    // The note names the old file by its resolved path. The temporary folder may itself lie behind
    // a link, so the expected path is resolved too. Given a null buffer, realpath allocates the
    // result, which has to be freed.
    char* full = realpath(dir.path().c_str(), nullptr);
    ASSERT_NE(full, nullptr);
    const std::string real = std::string(full) + "/real.pov";
    std::free(full);
    mkdir(dir.File("sub").c_str(), 0755);
    if (!row.old.empty()) WriteFile(real, row.old);
    // The pairs are copied because target may be replaced here. The rows keep their "FULL/" text,
    // by which the second loop below knows which link text not to compare.
    for (auto [name, target] : row.links) {
      if (target.rfind("FULL/", 0) == 0) target = real;
      ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0);
    }
    RunResult run = RunSession(dir.path(), "ff " + row.name + "\nqx\n");
    EXPECT_EQ(run.status, 0);
    for (const auto& [name, target] : row.links) {
      EXPECT_TRUE(IsLink(dir.File(name))) << name;
      if (target.rfind("FULL/", 0) != 0) {
        EXPECT_EQ(LinkText(dir.File(name)), target);
      }
      // The backup belongs beside the real file; one beside the link would mean that the link had
      // been renamed instead of followed.
      EXPECT_FALSE(IsLink(dir.File(name + "~")) || FileExists(dir.File(name + "~"))) << name;
    }
    // Read once through the link and once by the real path: the new file has to be where the link
    // leads, not in the link's place.
    EXPECT_EQ(ReadFile(dir.File(row.name)), kPovIncludes);
    EXPECT_EQ(ReadFile(real), kPovIncludes);
    // The old name is shown as typed, the kept one by its full path. The final q is the echo of
    // the next key and rules out a longer name such as real.pov~2.
    const std::string note = "\nPrevious " + row.name + " kept as " + real + "~q";
    if (row.old.empty()) {
      EXPECT_FALSE(FileExists(real + "~"));
      EXPECT_EQ(run.screen.find("\nPrevious "), std::string::npos) << run.screen;
    } else {
      EXPECT_EQ(ReadFile(real + "~"), row.old);
      EXPECT_NE(run.screen.find(note), std::string::npos) << run.screen;
    }
  }
}

// A device or a pipe, named or reached through a link, is written as it is: nothing is
// renamed, replaced or emptied.
TEST(FileMenu, ADeviceOrAPipeIsWrittenAsItIsThroughALinkOrNot) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("fifo", dir.File("fifo.pov").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.File("null.pov").c_str()), 0);
  struct Row {
    std::string name;
    bool pipe;
  };
  for (const Row& row : {Row{"fifo.pov", true}, Row{"fifo", true}, Row{"null.pov", false},
                         Row{"/dev/null", false}}) {
    SCOPED_TRACE(row.name);
    // This string hides the function of the same name, hence the ::read in the thread.
    std::string read;
    std::thread reader;
    // Opening a pipe for writing waits until someone opens it for reading, so the reader has to be
    // started before the run. It collects until read returns 0, when the writing side has been
    // closed.
    if (row.pipe) {
      reader = std::thread([&] {
        int fd = open(dir.File("fifo").c_str(), O_RDONLY);
        char chunk[4096];
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0)
          read.append(chunk, static_cast<size_t>(n));
        if (fd >= 0) close(fd);
      });
    }
    RunResult run = RunSession(dir.path(), "ff " + row.name + "\nqx\n");
    // The thread fills the string that is compared below, so it has to be finished before anyone
    // looks at it.
    if (reader.joinable()) reader.join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find("Previous "), std::string::npos);
    if (row.pipe) {
      EXPECT_EQ(read, kPovIncludes);
    }
    // Both links and both targets are checked after each row, whichever of them the row wrote to:
    // a link has to stay a link, the pipe a pipe and /dev/null a character device.
    EXPECT_TRUE(IsLink(dir.File("fifo.pov")));
    EXPECT_TRUE(IsLink(dir.File("null.pov")));
    struct stat info {};
    ASSERT_EQ(stat(dir.File("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // A backup could land beside the target or beside the link, so both places are checked, for
    // the pipe and for the device.
    for (const std::string kept : {"fifo~", "fifo.pov~", "null.pov~", "/dev/null~"}) {
      const std::string path = kept[0] == '/' ? kept : dir.File(kept);
      EXPECT_FALSE(IsLink(path) || FileExists(path)) << kept;
    }
  }
}

TEST(FileMenu, ASceneFileThatCannotBeOpenedSaysWhyOnTheOpenScreen) {
  TempDir dir;
  mkdir(dir.File("folder").c_str(), 0755);
  WriteFile(dir.File("kept.pov"), "sphere\n");
  // Far longer than a single file name may be on the usual file systems, where the limit is 255
  // bytes.
  std::string longName = std::string(4095, 'n');
  // A read-only file: on a read-only file system when root (who may write any mode),
  // else by its mode.
  SmallFileSystem readOnly(dir.File("ro"), 1 << 16);
  // The file has to be written before the file system is made read-only.
  WriteFile(dir.File("ro/s.pov"), "box\n");
  // Without a mount, or when it cannot be made read-only, the mode 0444 takes its place. The
  // system then gives another reason for the refusal, which is why the expected text in the rows
  // depends on this flag.
  bool roMounted = readOnly.Mounted() && readOnly.MakeReadOnly();
  if (!roMounted) chmod(dir.File("ro/s.pov").c_str(), 0444);
  struct Row {
    std::string name, reason;
  };
  std::vector<Row> rows = {
      {"folder", "Is a directory"},
      {"nodir/x.pov", "No such file or directory"},
      {"ro/s.pov", roMounted ? "Read-only file system" : "Permission denied"},
      {longName, "File name too long"},
      {"~/nodir/x.pov", "No such file or directory"},
  };
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.name.substr(0, 20));
      // The second line end answers the error's prompt. The rows can share one folder because a
      // refused open creates and changes nothing there.
      RunResult run = RunSession(dir.path(), ChooseType(type) + "ff" + row.name + "\n\nqx\n");
      EXPECT_EQ(run.status, 0);
      // The error appears on the open screen itself, below the prompt. The status afterwards shows
      // the name as typed, so "~/nodir/x.pov" keeps its tilde.
      EXPECT_NE(run.screen.find(kOpenHeading + "\nEnter Scene Filename " +
                                "\nError: Scene File could not be opened: " + row.reason +
                                "\n\nPress Enter to Return " + kFileScreen +
                                Status("OFF", type, "OFF", row.name, "OFF", "NONE (union)")),
                std::string::npos)
          << run.screen.substr(0, 3000);
      // The old file has to be in place with its bytes and without a backup: a refused open must
      // not already have moved it aside.
      EXPECT_EQ(ReadFile(dir.File("ro/s.pov")), "box\n");
      EXPECT_FALSE(FileExists(dir.File("ro/s.pov~")));
    }
  }
}

TEST(FileMenu, ALeadingTildeIsTheHomeFolder) {
  const char* home = std::getenv("HOME");
  // The value is copied because the text getenv returns may change or go away once setenv is
  // called.
  std::string savedHome = home ? home : "";
  for (const std::string type : {"POV", "DKB"}) {
    SCOPED_TRACE(type);
    // The folder called home hides the outer pointer inside the loop. Behind the loop the name
    // means the pointer again, which is then tested just for null, while the value put back is the
    // saved copy.
    TempDir dir, home;
    setenv("HOME", home.path().c_str(), 1);
    RunResult run = RunSession(dir.path(), ChooseType(type) + "ff~/x.pov\nqx\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(home.File("x.pov")), Includes(type));
    // A tilde taken literally would have needed a folder of that name in the run's own folder.
    EXPECT_FALSE(FileExists(dir.File("~")));
    EXPECT_NE(run.screen.find(Status("OFF", type, "ON", "~/x.pov", "OFF", "NONE (union)")),
              std::string::npos);
  }
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(FileMenu, ASecondRunOpeningTheSameSceneFileIsRefusedAndTouchesNothing) {
  for (const std::string type : {"POV", "DKB"}) {
    SCOPED_TRACE(type);
    TempDir dir;
    // This run stays alive with scene.pov open while the second one tries the same name; leaving
    // it earlier would turn the refusal into a plain open.
    PtySession first(dir.path());
    if (type == "DKB") {
      ASSERT_TRUE(first.WaitFor("NONE (union)"));
      first.Send("ptq");
      ASSERT_TRUE(first.WaitFor("= DKB"));
    }
    ASSERT_TRUE(first.OpenSceneWithObject("scene.pov", "T"));
    first.Send("ass1 2 3\r4\r\rq");
    ASSERT_TRUE(first.WaitFor("e(X)it"));
    first.Send("fff");  // closes the file, whole, and opens it again over itself
    ASSERT_TRUE(first.WaitFor("Enter Scene Filename "));
    first.Send("scene.pov\r");
    // No scene.pov existed before this run, so the first file it keeps is its own and gets the
    // number 2, not the plain scene.pov~.
    ASSERT_TRUE(first.WaitFor("kept as scene.pov~2"));
    std::string firstScene = ReadFile(dir.File("scene.pov~2"));
    // The kept scene holds more than its head, so finding it unchanged later really shows that its
    // contents survived the second run.
    ASSERT_GT(firstScene.size(), strlen(Includes(type)));

    RunResult second = RunSession(dir.path(), ChooseType(type) + "ff scene.pov\n\nqx\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.screen.find("\nEnter Scene Filename "
                                 "\nError: Scene File scene.pov is open in another run\n\n"
                                 "Press Enter to Return " +
                                 kFileScreen +
                                 Status("OFF", type, "OFF", "scene.pov", "OFF", "NONE (union)")),
              std::string::npos)
        << second.screen;
    // The refused run must neither empty the file nor move it to a backup: scene.pov still holds
    // the head written by the first run, and scene.pov~2 the earlier scene.
    EXPECT_EQ(ReadFile(dir.File("scene.pov")), Includes(type));
    EXPECT_EQ(ReadFile(dir.File("scene.pov~2")), firstScene);

    first.Send("qx");
    EXPECT_EQ(first.Wait(), 0);
    // Leaving the first run normally must still find its own file in place, as if the second run
    // had not been there.
    EXPECT_EQ(ReadFile(dir.File("scene.pov")), Includes(type));
    // Once the first run has ended, the file opens again.
    RunResult third = RunSession(dir.path(), ChooseType(type) + "ff scene.pov\nqx\n");
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.screen.find("another run"), std::string::npos);
  }
}

}  // namespace
