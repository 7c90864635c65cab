// The program on a real terminal, through a pseudo-terminal: keys that send escape
// sequences, leaving a form, line editing, surplus words, names with blanks, Ctrl-\,
// resizing, dumb terminals, the command line, the word at exit and keys typed while the
// program is busy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "construct/estimate.h"
#include "support/harness.h"
#include "support/texts.h"

namespace {

// These are the byte sequences a terminal sends for each key. All start with ESC, and several end
// in a letter that is also a menu choice, such as A, C or P. A program that took the bytes one by
// one would act on those letters, and the key tests look for exactly that.
constexpr const char* kUp = "\x1b[A";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kDelete = "\x1b[3~";
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF2 = "\x1bOQ";

// A POV scene file holding one union named `name` around `body`.
std::string PovScene(const std::string& body, const std::string& name = "T") {
  // The whole expected file, so tests can compare for equality and catch any stray byte. An empty
  // `body` gives the file of an object that was started and closed with nothing in it.
  return kPovIncludes + PovOpening(name) + body + PovClosing(name);
}

// The numbers are passed as text and must be given the way the scene file prints them, with six
// decimals: an entry of 4 is expected as "4.000000".
std::string PovSphere(const std::string& centre, const std::string& radius) {
  return "\tsphere \n\t  { < " + centre + " > " + radius + " }\n\n";
}

// Both flags must be on again. The line editor works with both off, so finding only one of them
// set also counts as not restored.
bool TerminalRestored(const PtySession& pty) {
  return (pty.LocalFlags() & (ICANON | ECHO)) == static_cast<unsigned>(ICANON | ECHO);
}

// The screen from `from` on.
std::string ScreenSince(const PtySession& pty, size_t from) {
  // `from` is a byte offset into everything shown so far, usually taken just before a key is sent.
  // It must not be larger than the screen text, or substr throws.
  return pty.Screen().substr(from);
}

// The end of the screen, for failure messages.
std::string Tail(const PtySession& pty) {
  const std::string& s = pty.Screen();
  // The last 1200 bytes at most. The size is compared first because the unsigned subtraction would
  // wrap round on a shorter screen.
  return s.substr(s.size() > 1200 ? s.size() - 1200 : 0);
}

// Each row gets its own program, goes to a menu, sends one key and then looks for the screens that
// the key's single bytes would have opened. F1 is ESC O P, for example, so its P must not open
// Properties from the main menu.
TEST(TerminalKeys, ACursorOrFunctionKeyIsOneKeyThatNoMenuTakes) {
  struct Row {
    std::string what;
    std::string toMenu;  // keys from the main menu to the menu under test
    std::string menuMark;
    std::string key;
    std::vector<std::string> notShown;  // what the key's bytes, taken one by one, would open
  };
  // The Alt-a literal is split in two because "\x1ba" would be read as one hexadecimal escape and
  // not as ESC followed by the letter a.
  std::vector<Row> rows = {
      {"Up in the main menu", "", "NONE (union)", kUp, {"Add Objects"}},
      {"F1 in the main menu", "", "NONE (union)", kF1, {"Properties  "}},
      {"Alt-a in the main menu",
       "",
       "NONE (union)",
       "\x1b"
       "a",
       {"Add Objects"}},
      {"Right in the Add menu", "a", "Add Objects", kRight, {"Cube Translation"}},
      {"Right in Properties", "p", "Properties", kRight, {"Capped Cylinders Status = ON"}},
      {"F1 in the File menu", "f", "File Operations", kF1, {"Open Scene File", "Start Object"}},
      {"F2 in the File menu", "f", "File Operations", kF2, {"Open Scene File", "Start Object"}},
      {"Escape alone in the main menu", "", "NONE (union)", "\x1b", {"Add Objects"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.WaitFor("NONE (union)"));
    if (!row.toMenu.empty()) {
      pty.Send(row.toMenu);
      ASSERT_TRUE(pty.WaitFor(row.menuMark));
      // The object status comes below the menu's heading, so waiting for it as well makes sure the
      // menu is drawn to its end before the offset is taken.
      ASSERT_TRUE(pty.WaitFor("NONE (union)"));
    }
    size_t from = pty.Seen();
    pty.Send(row.key);
    // This text is not expected, so the wait serves as a pause that goes on collecting output. Its
    // result is ignored; without it the checks below could look before a wrong screen had arrived.
    pty.WaitFor("never shown", 0.3);
    std::string after = ScreenSince(pty, from);
    for (const std::string& text : row.notShown) EXPECT_EQ(after.find(text), std::string::npos);
    // One q leaves a submenu and x leaves the main menu. The clean exit therefore also shows that
    // the key left the program in the menu where it was.
    if (!row.toMenu.empty()) pty.Send("q");
    pty.Send("x");
    EXPECT_EQ(pty.Wait(), 0) << Tail(pty);
    // P is the last byte of F1. It must not have ended up as the name of a scene file.
    EXPECT_FALSE(FileExists(dir.File("P")));
  }
}

// Each function key is sent in one write with the key that follows it. Any byte of the sequence
// left over would land in the next prompt and change the file name, the object name or the type,
// which the final look at the scene file would show.
TEST(TerminalKeys, AFunctionKeyLeavesNothingTypedAheadAndIsPassedOverAtTheTypeQuestion) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.Send("f");
  ASSERT_TRUE(pty.WaitFor("File Operations"));
  pty.Send(std::string(kF1) + "f");
  ASSERT_TRUE(pty.WaitFor("Enter Scene Filename "));
  pty.Send("s.pov\r");
  ASSERT_TRUE(pty.WaitFor("= s.pov"));
  pty.Send(std::string(kF2) + "o");
  ASSERT_TRUE(pty.WaitFor("Enter Object Name "));
  pty.Send("Table\r");
  ASSERT_TRUE(pty.WaitFor("(D)ifference"));
  pty.Send(std::string(kF1) + "i");  // F1 is no answer: the next key is
  ASSERT_TRUE(pty.WaitFor("Table (intersection)")) << Tail(pty);
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  std::string scene = ReadFile(dir.File("s.pov"));
  // rfind with position 0 tests only the start of the text, so this asks that the file begins with
  // the includes followed at once by the declaration of Table.
  EXPECT_EQ(scene.rfind(std::string(kPovIncludes) + "#declare Table = ", 0), 0u) << scene;
  EXPECT_NE(scene.find("intersection"), std::string::npos);
}

TEST(TerminalKeys, ACursorKeyAtAReturnPromptReturnsAndOpensNothing) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.Send("ac");  // no scene file open: the cube form refuses and waits for a key
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return "));
  size_t from = pty.Seen();
  // Right is ESC [ C. If only its ESC ended the wait, the C would reach the Add menu and open the
  // cube form, whose heading is searched for below.
  pty.Send(kRight);
  ASSERT_TRUE(pty.WaitFor("Add Objects"));
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.WaitFor("never shown", 0.3);
  EXPECT_EQ(ScreenSince(pty, from).find("Cube Translation"), std::string::npos);
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
}

// Each row leaves a form part way with its cancel key; the scene file then holds the one
// sphere added after it, as if the form had never been started.
TEST(TerminalCancel, EscapeOrCtrlGLeavesAFormWithNothingWritten) {
  using Steps = std::vector<std::pair<std::string, std::string>>;  // prompt, answer
  struct Row {
    std::string what;
    std::string keys;  // from the main menu, in object T
    Steps before;      // the prompts answered before the one left
    std::string prompt;
    std::string cancel;
  };
  // The rows share these steps. cube[0] alone stops the form at the second corner, while the whole
  // of `cube` takes it on to the rotation.
  const Steps cube = {{"Close (x1 y1 z1) ", "0 0 0\r"}, {"Far   (x2 y2 z2) ", "1 1 1\r"}};
  const Steps file = {{"Coordinate File Name ", "p.txt\r"}};
  std::vector<Row> rows = {
      {"cube, second corner, Escape", "ac", {cube[0]}, "Far   (x2 y2 z2) ", "\x1b"},
      {"cube, rotation, Ctrl-G", "ac", cube, "Enter Rotation ( x y z ) ", "\x07"},
      {"cube, rotation half typed, Escape", "ac", cube, "Enter Rotation ( x y z ) ", "12\x1b"},
      {"sphere radius, Escape",
       "as",
       {{"Origin (x1 y1 z1) ", "1 2 3\r"}},
       "Enter Sphere Radius ",
       "\x1b"},
      {"cylinder axis chooser, Escape", "ay", {}, "(Z)", "\x1b"},
      {"sweep, segments, Escape",
       "cs",
       {file[0], {"Total Rotation (0-360) ", "90\r"}},
       "Number of Segments",
       "\x1b"},
      {"polygon, 3D question, Ctrl-G",
       "cp",
       {file[0], {"Common Polygon Node (y/n) ", "y\r"}},
       "Is Input File 3D (y/n) ",
       "\x07"},
      {"extrusion, close question, Escape",
       "ce",
       {file[0],
        {"Is Input File 3D (y/n)", "n\r"},
        {"Z Top      Coordinate ", "1\r"},
        {"Z Bottom   Coordinate ", "0\r"}},
       "Close Figure [last to first] (y/n) ",
       "\x1b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    // The rows for constructed objects name this file at their first prompt, so it has to exist
    // before the form asks its later questions.
    WriteFile(dir.File("p.txt"), "/* profile */\n0 1\n1 1\n");
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));  // in the File menu
    // The q leaves the File menu for the main menu, where the row's keys begin.
    pty.Send("q" + row.keys);
    // Each answer is sent only after its prompt has appeared, so a form that asks in another order
    // fails at the prompt that is missing.
    for (const auto& [prompt, answer] : row.before) {
      ASSERT_TRUE(pty.WaitFor(prompt)) << Tail(pty);
      pty.Send(answer);
    }
    ASSERT_TRUE(pty.WaitFor(row.prompt)) << Tail(pty);
    pty.Send(row.cancel);
    // Back at the menu that started the form, drawn again.
    ASSERT_TRUE(pty.WaitFor(row.keys[0] == 'a' ? "Add Objects" : "Construct Objects")) << Tail(pty);
    ASSERT_TRUE(pty.WaitFor("T (union)"));
    // A form from the Add menu returns there, so s alone starts the sphere. One from the Construct
    // menu needs q and a first. That the sphere's prompt then appears proves the cancel key led
    // back to the right menu.
    pty.Send(row.keys[0] == 'a' ? "s" : "qas");
    ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) ")) << Tail(pty);
    pty.Send("4 5 6\r7\r");
    ASSERT_TRUE(pty.WaitFor("Press Enter to Return: "));
    pty.Send("\rqx");
    EXPECT_EQ(pty.Wait(), 0) << Tail(pty);
    // Comparing the whole file catches anything the cancelled form may have written, including a
    // part of a shape before the sphere.
    EXPECT_EQ(ReadFile(dir.File("s.pov")),
              PovScene(PovSphere("4.000000 5.000000 6.000000", "7.000000")));
  }
}

// Escape is tried at three stages: with a name half typed, and later at the type question after a
// full object name. The state lines must still read NONE and OFF, and the file must hold just the
// includes, with no declaration of Gone.
TEST(TerminalCancel, EscapeLeavesTheFileAndObjectScreensWithTheStateAsItWas) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneNamePrompt());
  pty.Send("half\x1b");
  ASSERT_TRUE(pty.WaitFor("File Operations"));
  ASSERT_TRUE(pty.WaitFor("Scene File Name         = NONE"));
  pty.Send("f");
  ASSERT_TRUE(pty.WaitFor("Enter Scene Filename "));
  pty.Send("s.pov\r");
  ASSERT_TRUE(pty.WaitFor("= s.pov"));
  pty.Send("o");
  ASSERT_TRUE(pty.WaitFor("Enter Object Name "));
  pty.Send("Gone\r");
  ASSERT_TRUE(pty.WaitFor("(D)ifference"));
  pty.Send("\x1b");  // at the type question: no object is started
  ASSERT_TRUE(pty.WaitFor("Object Status           = OFF"));
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_FALSE(FileExists(dir.File("half")));
  EXPECT_EQ(ReadFile(dir.File("s.pov")), kPovIncludes);
}

TEST(TerminalEditing, CursorKeysAndEditingKeysChangeTheTypedName) {
  struct Row {
    std::string what, keys;
  };
  // Each row must end as left.pov. In the first, lft and two Lefts put the cursor after the l, the
  // e makes it left, and End moves behind the t before .pov is added. In the Delete row, Home and
  // Right put the cursor on the x that is removed.
  std::vector<Row> rows = {
      {"Left", "lft" + std::string(kLeft) + kLeft + "e" + kEnd + ".pov"},
      {"Home", "eft.pov" + std::string(kHome) + "l"},
      {"Home as ESC O H", "eft.pov\x1bOHl"},
      {"Delete", "lxeft.pov" + std::string(kHome) + kRight + kDelete},
      {"Backspace", "lefx\x7ft.pov"},
      {"Ctrl-U", "junk here\x15left.pov"},
      {"Ctrl-W", "junk\x17left.pov"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneNamePrompt());
    pty.Send(row.keys + "\r");
    // The blank and line end after the name are part of the expected text, so a name with leftover
    // characters behind it does not match.
    ASSERT_TRUE(pty.WaitFor("Scene File Name         = left.pov \r\n")) << Tail(pty);
    pty.Send("qx");
    EXPECT_EQ(pty.Wait(), 0);
    EXPECT_EQ(ReadFile(dir.File("left.pov")), kPovIncludes);
  }
}

// The X typed after the key marks where the cursor ended up. One step back from the end of "new
// scene.pov" gives "new Xscene.pov", so words are parted by blanks and the dot does not split one.
// Keys without a meaning must leave the X at the end, with none of their bytes in the name.
TEST(TerminalEditing, EveryEscapeSequenceIsOneKeyThatMovesByWordsActsAsItsPlainKeyOrNothing) {
  struct Row {
    std::string what, keys;  // typed after "new scene.pov", before "X" and Enter
    std::string name;        // the scene file's name that results
  };
  const std::string home = kHome;
  const std::string alt = "\x1b";
  // The same key is listed in the forms different terminals send. The first row types no X, to
  // show that moving by words leaves the text itself unchanged. The Delete rows go Home first and
  // remove the n, giving "Xew scene.pov".
  std::vector<Row> rows = {
      {"Ctrl-Left twice, no X", "\x1b[1;5D\x1b[1;5D", "new scene.pov"},
      {"Ctrl-Left", "\x1b[1;5D", "new Xscene.pov"},
      {"Ctrl-Left twice", "\x1b[1;5D\x1b[1;5D", "Xnew scene.pov"},
      {"Ctrl-Left of rxvt", "\x1bOd", "new Xscene.pov"},
      {"Ctrl-Left of an older xterm", "\x1b[5D", "new Xscene.pov"},
      {"Alt-b", alt + "b", "new Xscene.pov"},
      {"Ctrl-Right", home + "\x1b[1;5C", "newX scene.pov"},
      {"Ctrl-Right of rxvt", home + "\x1bOc", "newX scene.pov"},
      {"Alt-f", home + alt + "f", "newX scene.pov"},
      {"Ctrl-Home", "\x1b[1;5H", "Xnew scene.pov"},
      {"Shift-Home as ESC [ 1 ; 2 ~", "\x1b[1;2~", "Xnew scene.pov"},
      {"Ctrl-Home of rxvt", "\x1b[7^", "Xnew scene.pov"},
      {"Ctrl-End", home + "\x1b[1;5F", "new scene.povX"},
      {"Shift-End as ESC O 2 F", home + "\x1bO2F", "new scene.povX"},
      {"Ctrl-Delete", home + "\x1b[3;5~", "Xew scene.pov"},
      {"Shift-Delete of rxvt", home + "\x1b[3$", "Xew scene.pov"},
      {"Shift-Left", "\x1b[1;2D", "new scene.povX"},
      {"Alt-Left", "\x1b[1;3D", "new scene.povX"},
      {"Alt-Left of rxvt", "\x1b\x1b[D", "new scene.povX"},
      {"Shift-Left of rxvt", "\x1b[d", "new scene.povX"},
      {"Shift-Up", "\x1b[1;2A", "new scene.povX"},
      {"F1", "\x1bOP", "new scene.povX"},
      {"F1 of the Linux console", "\x1b[[A", "new scene.povX"},
      {"F5", "\x1b[15~", "new scene.povX"},
      {"F12", "\x1b[24~", "new scene.povX"},
      {"Ctrl-F5", "\x1b[15;5~", "new scene.povX"},
      {"Insert", "\x1b[2~", "new scene.povX"},
      {"PageUp", "\x1b[5~", "new scene.povX"},
      {"PageDown", "\x1b[6~", "new scene.povX"},
      {"a private sequence", "\x1b[?1;2c", "new scene.povX"},
      {"Alt-x", "\x1bx", "new scene.povX"},
      {"Alt-Backspace", "\x1b\x7f", "new scene.povX"},
      {"Alt-e acute", "\x1b\xc3\xa9", "new scene.povX"},
      {"Alt-Escape", "\x1b\x1b", "new scene.povX"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneNamePrompt());
    pty.Send("new scene.pov" + row.keys);
    // The key is read whole before the next one comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // The X goes in a write of its own, after the pause. Sent together with a sequence that ends
    // in ESC, as in the Alt-Escape row, it could be taken for a part of that key.
    pty.Send(std::string(row.what == "Ctrl-Left twice, no X" ? "" : "X") + "\r");
    ASSERT_TRUE(pty.WaitFor("Scene File Name         = " + row.name + " \r\n")) << Tail(pty);
    pty.Send("qx");
    EXPECT_EQ(pty.Wait(), 0);
    EXPECT_EQ(ReadFile(dir.File(row.name)), kPovIncludes);
  }
}

TEST(TerminalEditing, ANameKeepsItsUtf8CharactersAndOtherBytesAsTyped) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneNamePrompt());
  // The name mixes a two-byte character, the byte 0xff, which is never valid in UTF-8, and a
  // three-byte character. The file is looked up under the same bytes, so dropping, replacing or
  // recoding one of them makes the test fail.
  pty.Send("caf\xc3\xa9\xff\xe2\x82\xac.pov\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("caf\xc3\xa9\xff\xe2\x82\xac.pov")), kPovIncludes);
}

TEST(TerminalEditing, EditingGoesOnAfterTheProgramWasStoppedAndContinued) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneNamePrompt());
  pty.Send("lft");
  // The editor's own mode is kept so that the two flags can be added to it below without
  // disturbing the rest.
  unsigned editMode = pty.LocalFlags();
  ASSERT_EQ(editMode & (ICANON | ECHO), 0u);
  pty.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.SetLocalFlags(editMode | ICANON | ECHO);  // as the shell leaves it
  pty.Signal(SIGCONT);
  // Polls for up to five seconds (500 times 10 ms) until the program has taken its key mode back.
  // Keys sent earlier would meet a terminal that echoes them and holds them until Enter.
  for (int i = 0; i < 500 && (pty.LocalFlags() & (ICANON | ECHO)) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), 0u);
  // The lft typed before the stop must still be in the editor: two Lefts, e and End turn it into
  // left only if both the text and the cursor survived.
  pty.Send(std::string(kLeft) + kLeft + "e" + kEnd + ".pov\r");
  ASSERT_TRUE(pty.WaitFor("Scene File Name         = left.pov \r\n")) << Tail(pty);
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_TRUE(TerminalRestored(pty));
}

// Stops the program and lets it go on, as Ctrl-Z and fg do (SIGSTOP: the program's process
// group has no shell to stop it for, so the terminal's own stop signal would be dropped).
void StopAndContinue(PtySession& pty) {
  // Unlike the editing test above, this returns without waiting for the key mode to come back.
  // Callers must wait for the redrawn screen before they send more keys.
  unsigned mode = pty.LocalFlags();
  pty.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.SetLocalFlags(mode | ICANON | ECHO);  // as the shell leaves it
  pty.Signal(SIGCONT);
}

TEST(TerminalRedraw, AfterAStopTheMenuOrTheFormIsDrawnAgainWithoutAKey) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  // The clear sequence starts each drawing, so the text from its last occurrence is the menu as it
  // now stands. After the stop the same bytes must come again, although no key was sent.
  std::string menu = pty.Screen().substr(pty.Screen().rfind("\x1b[H\x1b[2J"));
  StopAndContinue(pty);
  ASSERT_TRUE(pty.WaitFor(menu, 2));
  pty.Send("f");
  ASSERT_TRUE(pty.WaitFor("File Operations"));
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  menu = pty.Screen().substr(pty.Screen().rfind("\x1b[H\x1b[2J"));
  StopAndContinue(pty);
  ASSERT_TRUE(pty.WaitFor(menu, 2));
  // A form: its heading, its earlier prompts and answers, and the line typed so far.
  pty.Send("fs.pov\r");
  ASSERT_TRUE(pty.WaitFor("= s.pov"));
  pty.Send("o");
  ASSERT_TRUE(pty.WaitFor("Enter Object Name "));
  pty.Send("Ta");
  // Waits until the typed letters are shown. A stop before that could catch the program with the
  // letters still unread, and the redrawn line would lack them.
  ASSERT_TRUE(pty.WaitForTail("Ta"));
  std::string form = pty.Screen().substr(pty.Screen().rfind("\x1b[H\x1b[2J"));
  // The saved form is cut just before its last prompt, so that the expected line can be put behind
  // it as it should look at each stop: "Ta" while typing, then "Table" and a line end once the
  // name is entered.
  form.resize(form.rfind("Enter Object Name "));
  StopAndContinue(pty);
  ASSERT_TRUE(pty.WaitFor(form + "Enter Object Name Ta", 2)) << Tail(pty);
  pty.Send("ble\r");
  ASSERT_TRUE(pty.WaitFor("(D)ifference"));
  StopAndContinue(pty);
  ASSERT_TRUE(pty.WaitFor(form + "Enter Object Name Table\r\n", 2)) << Tail(pty);
  pty.Send("u");
  ASSERT_TRUE(pty.WaitFor("Table (union)"));
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_TRUE(TerminalRestored(pty));
}

// Origins and radii go into one history. After the first sphere it ends in "1 2 3", "0.5", so two
// Ups reach the origin. Entering "1 2 9" adds to the end, and two Ups at the radius prompt then
// reach "0.5".
TEST(TerminalEditing, UpFetchesAnEarlierEntryBackToBeChanged) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  pty.Send("qas");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  pty.Send("1 2 3\r");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Radius "));
  pty.Send("0.5\r");
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return: "));
  pty.Send("\rs");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  // The literals are kept apart because "\x7f9" would be read as a single hexadecimal escape
  // instead of Backspace and the digit 9.
  pty.Send(std::string(kUp) + kUp +
           "\x7f"
           "9\r");  // 0.5, then 1 2 3, changed to 1 2 9
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Radius "));
  pty.Send(std::string(kUp) + kUp + "\r");  // 1 2 9 is the latest now; before it, 0.5
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return: ")) << Tail(pty);
  pty.Send("\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            PovScene(PovSphere("1.000000 2.000000 3.000000", "0.500000") +
                     PovSphere("1.000000 2.000000 9.000000", "0.500000")));
}

// Control characters are shown as a caret and the character 0x40 higher: 0x01 as ^A and 0x1b as
// ^[. Both prompts must refuse the entry and ask again, since the first would otherwise put the
// byte into a file name.
TEST(TerminalEditing, AControlCharacterInAnEntryIsRefusedAndShownVisibly) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneNamePrompt());
  pty.Send("a\x16\x01.pov\r");  // Ctrl-V puts the next key itself into the line
  ASSERT_TRUE(pty.WaitFor("Error: \"a^A.pov\" holds a control character")) << Tail(pty);
  ASSERT_TRUE(pty.WaitFor("Enter Scene Filename "));
  // One write answers several questions in turn: the file name, o to start an object, its name T,
  // and u for a union.
  pty.Send("s.pov\roT\ru");
  ASSERT_TRUE(pty.WaitFor("T (union)"));
  pty.Send("qas");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  pty.Send("\x16\x1bx 2 3\r");
  ASSERT_TRUE(pty.WaitFor("Error: \"^[x\" is not a number")) << Tail(pty);
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  pty.Send("1 2 3\r4\r");
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return: "));
  pty.Send("\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            PovScene(PovSphere("1.000000 2.000000 3.000000", "4.000000")));
  EXPECT_FALSE(FileExists(dir.File("a\x01.pov")));
  // The raw bytes must not be anywhere in the output, not even in the error message or the echo of
  // the line. A real terminal would act on an ESC sent to it.
  EXPECT_EQ(pty.Screen().find("\x1bx"), std::string::npos);
  EXPECT_EQ(pty.Screen().find("a\x01"), std::string::npos);
}

TEST(TerminalEntries, WordsLeftOnTheLineAreDroppedWhenTheFormEnds) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  pty.Send("qas");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  // The origin takes 0 0 0 and the radius takes 1 without a new entry. 5 and 6 have no prompt left
  // in this form, so they are named as ignored and dropped.
  pty.Send("0 0 0 1 5 6\r");  // several numbers for consecutive prompts still work
  ASSERT_TRUE(
      pty.WaitFor("Enter Sphere Radius \r\nIgnored: 5 6\r\n\r\n\r\nPress Enter to Return: "))
      << Tail(pty);
  pty.Send("\rs");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  pty.Send("1 1 1\r");
  // With 5 and 6 still waiting, the second form would have used them for its own numbers. The
  // scene file at the end shows that it got 1 1 1 and 2.
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Radius ")) << Tail(pty);
  pty.Send("2\r");
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return: "));
  // The search starts one character past the first "Ignored: 5", so it finds only a second such
  // message, which the second sphere must not cause.
  EXPECT_EQ(ScreenSince(pty, 0).find("Ignored: ", pty.Screen().find("Ignored: 5") + 1),
            std::string::npos);
  pty.Send("\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            PovScene(PovSphere("0.000000 0.000000 0.000000", "1.000000") +
                     PovSphere("1.000000 1.000000 1.000000", "2.000000")));
}

TEST(TerminalEntries, ASceneFileNameIsTheWholeLineAndAnObjectNameOneWord) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneNamePrompt());
  // Blanks around the name are dropped and the one inside is kept. A name cut at the first blank
  // would create a file called my, which is checked for at the end.
  pty.Send("  my scene.pov  \r");
  ASSERT_TRUE(pty.WaitFor("Scene File Name         = my scene.pov \r\n")) << Tail(pty);
  pty.Send("o");
  ASSERT_TRUE(pty.WaitFor("Enter Object Name "));
  pty.Send("my table\r");
  ASSERT_TRUE(pty.WaitFor("\r\nError: an object name is one word\r\n\r\nEnter Object Name "))
      << Tail(pty);
  pty.Send(" Table \r");
  ASSERT_TRUE(pty.WaitFor("(D)ifference"));
  pty.Send("u");
  ASSERT_TRUE(pty.WaitFor("Table (union)"));
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_FALSE(FileExists(dir.File("my")));
  EXPECT_EQ(ReadFile(dir.File("my scene.pov")), PovScene("", "Table"));
}

TEST(TerminalSignals, CtrlBackslashFinishesTheFileAndRestoresTheTerminal) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  pty.Send("qas");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  pty.Send("\x1c");  // the terminal's quit key
  // A run ended by a signal exits with 128 plus the signal's number; SIGQUIT is 3, hence 131.
  EXPECT_EQ(pty.Wait(), 131);
  // The signal comes in the middle of a sphere's form. The object must still be closed, so that
  // the file is complete, and nothing of the sphere may be in it.
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
  EXPECT_TRUE(TerminalRestored(pty));
}

TEST(TerminalSize, AMenuIsDrawnAgainWhenTheTerminalIsResizedAndTooSmallASizeIsNamed) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  // Rows come first here, then columns, while the message on the screen gives columns first: 20
  // rows of 60 columns are shown as 60x20.
  pty.Resize(20, 60);
  ASSERT_TRUE(pty.WaitFor("\x1b[H\x1b[2J"));
  ASSERT_TRUE(
      pty.WaitFor("NONE (union)\r\nTerminal is 60x20; Ondrel needs 66x24 to show its "
                  "screens whole"))
      << Tail(pty);
  // 66 columns is just the least width the message asks for, so the limit itself must count as
  // large enough.
  pty.Resize(30, 66);
  ASSERT_TRUE(pty.WaitFor("\x1b[H\x1b[2J"));
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  pty.WaitFor("never shown", 0.3);
  EXPECT_EQ(ScreenSince(pty, pty.Seen()).find("Terminal is"), std::string::npos);
  pty.Send("x");
  EXPECT_EQ(pty.Wait(), 0);
}

TEST(TerminalSize, AFormIsNotDisturbedByAResize) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  pty.Send("qas");
  ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
  pty.Send("1 2");
  // The offset is the end of all output so far, so that the clear sequences of the earlier menus
  // are not counted. A redraw caused by the resize would put a new one behind it.
  size_t from = pty.Screen().size();
  pty.Resize(30, 100);
  pty.WaitFor("never shown", 0.3);
  EXPECT_EQ(ScreenSince(pty, from).find("\x1b[2J"), std::string::npos);
  // The entry goes on where it was: " 3" completes the "1 2" typed before the resize, and the file
  // must hold the origin 1 2 3.
  pty.Send(" 3\r4\r");
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return: "));
  pty.Send("\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")),
            PovScene(PovSphere("1.000000 2.000000 3.000000", "4.000000")));
}

TEST(TerminalKind, ADumbOrUnknownTerminalIsClearedWithAFormFeed) {
  for (std::string term : {"dumb", ""}) {
    SCOPED_TRACE(term);
    TempDir dir;
    PtySession pty(dir.path(), PtyOptions{term});
    ASSERT_TRUE(pty.WaitFor("NONE (union)"));
    pty.Send("x");
    EXPECT_EQ(pty.Wait(), 0);
    // The form feed must be the very first output, right before the corner of the frame, so
    // nothing else is sent to a terminal that may not understand it.
    EXPECT_EQ(pty.Screen().rfind("\f╔", 0), 0u);
    EXPECT_EQ(pty.Screen().find("\x1b[2J"), std::string::npos);
  }
}

TEST(CommandLine, HelpVersionAndAnUnknownOption) {
  TempDir dir;
  RunResult help = RunSession(dir.path(), "", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(help.screen.rfind("Usage: ondrel [OPTION]...\n", 0), 0u);
  for (const char* part : {"session file", "--help", "--version", "--pov VERSION", "--preview",
                           "Escape or Ctrl-G  leave the form", "Up, Down"}) {
    EXPECT_NE(help.screen.find(part), std::string::npos) << part;
  }
  RunResult version = RunSession(dir.path(), "", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.screen, "ondrel 1.2\n");
  RunResult unknown = RunSession(dir.path(), "x\n", {"--colour"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.screen, "");
  // The error stream holds the message and then the same text that --help prints. The session's
  // "x" is not acted on: nothing is drawn and the status is 2.
  EXPECT_EQ(unknown.errors, "ondrel: unknown option --colour\n" + help.screen);
  RunResult plain = RunSession(dir.path(), "x\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.screen.rfind("\f╔", 0), 0u);
  EXPECT_EQ(plain.errors, "");
}

// An option that takes a value says what the value is when it is not given, with or
// without its "=", as it does for a bad one.
TEST(CommandLine, AnOptionWithoutItsValueSaysWhatItTakes) {
  TempDir dir;
  const std::string usage = RunSession(dir.path(), "", {"--help"}).screen;
  struct Row {
    std::vector<std::string> args;
    std::string error;
  };
  // A missing value is reported the same way wherever the option stands. "--jour" shows that a
  // shortened option is accepted and that the message gives its full name. Only a wrong value,
  // such as 2, is repeated in the message.
  const Row rows[] = {
      {{"--journal"}, "--journal needs a file name"},
      {{"--journal="}, "--journal needs a file name"},
      {{"--pov", "3.7", "--journal"}, "--journal needs a file name"},
      {{"--jour"}, "--journal needs a file name"},
      {{"--pov"}, "--pov takes 1.0 or 3.7"},
      {{"--pov="}, "--pov takes 1.0 or 3.7"},
      {{"--journal", "j.txt", "--pov"}, "--pov takes 1.0 or 3.7"},
      {{"--pov", "2"}, "--pov takes 1.0 or 3.7, not 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.back());
    RunResult run = RunSession(dir.path(), "x\n", row.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(run.errors, "ondrel: " + row.error + "\n" + usage);
  }
  // One row names j.txt correctly before a faulty --pov. No file may be left behind, so the whole
  // command line has to be checked before the journal is created.
  EXPECT_FALSE(FileExists(dir.File("j.txt")));
}

TEST(ExitLine, NumbersAreGroupedInThousands) {
  struct Row {
    unsigned long long n;
    const char* text;
  };
  // The first entry names its type so that the list has one to take; the other braces follow it.
  // The values sit at the edges of the grouping: 999 has no comma, 1,000 the first one, and
  // 100,000 a full leading group with no comma before it.
  for (Row row : {Row{0, "0"},
                  {999, "999"},
                  {1000, "1,000"},
                  {61144, "61,144"},
                  {1234567, "1,234,567"},
                  {100000, "100,000"}}) {
    EXPECT_EQ(WithThousands(row.n), row.text);
  }
}

TEST(ExitLine, OnATerminalTheRunEndsOnAFreshLineNamingWhatWasWritten) {
  {
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.WaitFor("NONE (union)"));
    pty.Send("x");
    EXPECT_EQ(pty.Wait(), 0);
    const std::string end = "NONE (union)x\r\nNo scene file was open\r\n";
    // The size is checked first because the subtraction below would wrap round if the screen were
    // shorter than the expected end.
    ASSERT_GE(pty.Screen().size(), end.size());
    EXPECT_EQ(pty.Screen().substr(pty.Screen().size() - end.size()), end);
  }
  {
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneWithObject("first.pov", "T"));
    pty.Send("qas");
    ASSERT_TRUE(pty.WaitFor("Enter Sphere Origin (x1 y1 z1) "));
    pty.Send("1 2 3\r4\r");
    ASSERT_TRUE(pty.WaitFor("Press Enter to Return: "));
    pty.Send("\rqx");
    EXPECT_EQ(pty.Wait(), 0);
    std::string scene = PovScene(PovSphere("1.000000 2.000000 3.000000", "4.000000"));
    ASSERT_EQ(ReadFile(dir.File("first.pov")), scene);
    // The x is the echo of the key at the menu's end. The size in the message is that of the
    // finished file, counted after the object was closed.
    const std::string end =
        "T (union)x\r\nScene file first.pov written: " + WithThousands(scene.size()) + " bytes\r\n";
    ASSERT_GE(pty.Screen().size(), end.size());
    EXPECT_EQ(pty.Screen().substr(pty.Screen().size() - end.size()), end);
  }
  {
    TempDir dir;  // from a session file nothing is added
    RunResult run = RunSession(dir.path(), "x\n");
    EXPECT_EQ(run.screen.find("No scene file"), std::string::npos);
  }
}

// "Written 1,234 triangles, 5.6 MB, 7% of the work", padded with blanks.
bool IsProgressLine(std::string line) {
  // Trailing blanks pad a line so that it covers a longer one shown before. For a line of blanks
  // alone, npos + 1 is 0 and all of it is erased, so it fails the first check.
  line.erase(line.find_last_not_of(' ') + 1);
  // Returns the first position from `at` on that holds none of `chars`, or the line's length if
  // there is none. The result can thus be passed to compare and substr without going out of range.
  auto skip = [&](size_t at, const char* chars) {
    size_t end = line.find_first_not_of(chars, at);
    return end == std::string::npos ? line.size() : end;
  };
  if (line.rfind("Written ", 0) != 0) return false;
  // For "Written 1,234 triangles, 5.6 MB, 7% of the work" the count runs from 8 to 13, the
  // megabytes start at 25, the single decimal is at 27 and the percentage at 33. Each number needs
  // at least one digit, and the decimals exactly one.
  size_t at = skip(8, "0123456789,");
  if (at == 8 || line.compare(at, 12, " triangles, ") != 0) return false;
  size_t mb = at + 12;
  at = skip(mb, "0123456789");
  if (at == mb || line.compare(at, 1, ".") != 0) return false;
  size_t decimal = at + 1;
  at = skip(decimal, "0123456789");
  if (at != decimal + 1 || line.compare(at, 5, " MB, ") != 0) return false;
  size_t percent = at + 5;
  at = skip(percent, "0123456789");
  return at > percent && line.substr(at) == "% of the work";
}

// Reads the pipe `path` slowly to its end, as a slow disk would take the scene file.
class SlowReader {
 public:
  explicit SlowReader(const std::string& path)
      : thread_([this, path] {
          // Opening a pipe for reading waits until something opens it for writing, so it is done
          // on the thread. In the constructor's own thread it would block before the program could
          // be started.
          int fd = open(path.c_str(), O_RDONLY);
          if (fd < 0) return;
          // At most 64 KiB is taken per read, with a millisecond or more in between, which holds
          // the writer to about 65 million bytes a second.
          char chunk[1 << 16];
          ssize_t n;
          while ((n = read(fd, chunk, sizeof chunk)) > 0) {
            bytes_ += static_cast<size_t>(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          close(fd);
        }) {}
  // The thread ends when the writer closes the pipe, so the program must have let go of it before
  // this object is destroyed.
  ~SlowReader() { thread_.join(); }
  // The running thread holds a pointer to this object, so it must not be copied.
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;
  size_t Bytes() const { return bytes_; }

 private:
  std::atomic<size_t> bytes_{0};
  // Declared after the counter, because members are initialised in this order and the thread
  // starts using the counter at once.
  std::thread thread_;
};

TEST(ExitLine, AfterAnEntryCutShortTheExitLineStartsALineOfItsOwn) {
  struct Row {
    std::string what;
    bool scene;         // a scene file is open, at the sphere's prompt
    std::string typed;  // at the prompt, before the key that ends the run
    std::string key;
    int status;
  };
  std::vector<Row> rows = {
      {"Ctrl-\\ with text typed", true, "1 2 3", "\x1c", 128 + SIGQUIT},
      {"Ctrl-\\ with nothing typed", true, "", "\x1c", 128 + SIGQUIT},
      {"Ctrl-D at the scene file prompt", false, "", "\x04", 0},
      {"Ctrl-C with text typed", false, "z.p", "\x03", 128 + SIGINT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    PtySession pty(dir.path());
    std::string prompt;
    if (row.scene) {
      ASSERT_TRUE(pty.OpenSceneWithObject("z.pov", "T"));
      pty.Send("qas");
      prompt = "Enter Sphere Origin (x1 y1 z1) ";
    } else {
      ASSERT_TRUE(pty.OpenSceneNamePrompt());
      prompt = "Enter Scene Filename ";
    }
    // Waits for the prompt, and below for the echo of the typed text, to be the last thing shown.
    // The key that ends the run then surely comes while the line stands half finished.
    ASSERT_TRUE(pty.WaitForTail(prompt));
    pty.Send(row.typed);
    ASSERT_TRUE(pty.WaitForTail(prompt + row.typed));
    pty.Send(row.key);
    EXPECT_EQ(pty.Wait(), row.status);
    // Built after the program has ended, because the file's size is final only then.
    std::string exit =
        row.scene
            ? "Scene file z.pov written: " + WithThousands(ReadFile(dir.File("z.pov")).size()) +
                  " bytes\r\n"
            : "No scene file was open\r\n";
    std::string shown = row.key == "\x04" ? "^D" : "";  // the line editor's sign of the end
    std::string end = prompt + row.typed + shown + "\r\n" + exit;
    const std::string& screen = pty.Screen();
    size_t at = screen.rfind(prompt);
    ASSERT_NE(at, std::string::npos);
    std::string after = screen.substr(at);
    // With a file open, another message follows the exit line. It is cut off here so that the
    // comparison covers just the prompt, the typed text, one line end and the exit line.
    if (row.scene) after = after.substr(0, after.find("ondrel: z.pov finished"));
    EXPECT_EQ(after, end);
  }
}

TEST(LongConstructions, AProgressLineShowsWhileASweepRunsAndGivesWayToTheCompletion) {
  TempDir dir;
  std::string pipe = dir.File("s.pov");
  // The scene file is a pipe, so the reader sets the pace of the writing and the sweep lasts long
  // enough for progress to be shown on any machine.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  WriteFile(dir.File("p.txt"), "0 1\n1 2\n");
  {
    SlowReader reader(pipe);
    // Declared after the reader, so it is destroyed first. The reader's destructor joins a thread
    // that waits for the program to close the pipe.
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
    ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
    pty.Send("p.txt\r360\r300000\r0\r");  // 70 MB, taken at no more than 64 MB a second
    ASSERT_TRUE(pty.WaitFor("Written ", 20)) << Tail(pty);
    ASSERT_TRUE(pty.WaitFor("Sweep Surface Complete - Press Enter to Return: ", 60)) << Tail(pty);
    std::string screen = pty.Screen();
    // The first line comes under the prompts, the next ones over it in place.
    size_t first = screen.find("0\r\n\rWritten ");
    ASSERT_NE(first, std::string::npos) << Tail(pty);
    std::vector<std::string> lines;
    // The 4 skips "0\r\n\r" and lands on the first "Written ". Each line ends in a carriage return
    // and the next one starts right behind it; the loop stops at the first piece that is not a
    // progress line, which is the blanking.
    for (size_t at = first + 4; at < screen.size() && screen.compare(at, 8, "Written ") == 0;) {
      size_t end = screen.find('\r', at);
      ASSERT_NE(end, std::string::npos);
      lines.push_back(screen.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      EXPECT_TRUE(IsProgressLine(line));
    }
    // Then the line is blanked and the completion message takes its place.
    size_t done = screen.find("\r\nSweep Surface Complete - Press Enter to Return: ");
    ASSERT_NE(done, std::string::npos);
    ASSERT_EQ(screen[done - 1], '\r');
    // The end of the screen reads: last progress line, return, blanks, return, completion. Going
    // back over the blanks from done - 2 must therefore meet the return that ended the last line,
    // and the blanks between must be as many as that line has characters, padding included.
    size_t blank = screen.find_last_not_of(' ', done - 2);
    EXPECT_EQ(screen[blank], '\r');
    EXPECT_EQ(done - 1 - (blank + 1), lines.back().size());  // blanks over the whole line
    pty.Send("\rqqx");
    EXPECT_EQ(pty.Wait(10), 0);
  }
}

TEST(LongConstructions, ASweepOfMoreThanAGigabyteAsksFirst) {
  for (char answer : {'n', 'q', 'y'}) {
    SCOPED_TRACE(answer);
    TempDir dir;
    WriteFile(dir.File("p.txt"), "/* cup */\n0 1\n1 2\n");
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
    ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
    // Five million segments of two triangles each, at roughly 120 bytes a triangle, come to the
    // 1.2 GB in the question.
    pty.Send("p.txt\r360\r5000000\r0\r");  // ten million flat triangles
    ASSERT_TRUE(pty.WaitFor("This writes about 1.2 GB. Continue? (y/n) ")) << Tail(pty);
    pty.Send(std::string(1, answer));
    // q stands for a key that is neither y nor n, and it too must give up the sweep. The file then
    // holds an empty object, without even the comment from the profile.
    if (answer != 'y') {
      ASSERT_TRUE(pty.WaitFor("Construct Objects")) << Tail(pty);
      ASSERT_TRUE(pty.WaitFor("T (union)"));
      pty.Send("qx");
      EXPECT_EQ(pty.Wait(), 0);
      EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
      continue;
    }
    std::string path = dir.File("s.pov");
    // Waits for more than 8 MiB so that the signal arrives while the sweep is being written, long
    // before its 1.2 GB are done. 143 is 128 plus 15, the number of SIGTERM.
    WaitUntilLarger(path, 8LL << 20);
    pty.Signal(SIGTERM);
    EXPECT_EQ(pty.Wait(30), 143);
    std::string scene = ReadFile(path);
    EXPECT_GT(scene.size(), size_t{8} << 20);
    EXPECT_NE(scene.find("/* cup */"), std::string::npos);
  }
}

// The question gives the size of the file in its own language: a mesh2 block of a smooth sweep
// is about a quarter of the 1.0 triangles.
TEST(LongConstructions, TheQuestionGivesTheSizeInTheSceneFilesLanguage) {
  std::string profile;
  for (int i = 0; i < 1000; ++i) {
    profile += std::to_string(i * 0.01) + " " + std::to_string(2 + std::sin(i * 0.05)) + "\n";
  }
  double gigabytes[2] = {0, 0};
  for (Lang lang : {Lang::POV, Lang::POV37}) {
    SCOPED_TRACE(static_cast<int>(lang));
    TempDir dir;
    WriteFile(dir.File("p.txt"), profile);
    // The expected size comes from the same estimate functions that are under test in the
    // program's question, with the answers typed below: 100000 segments and smooth. The test thus
    // checks that the question uses the file's language and not a fixed figure.
    WorkSize size = InLang(SweepSize(CountLines(dir.File("p.txt")), 100000, true), lang);
    std::vector<std::string> args;
    if (lang == Lang::POV37) args = {"--pov", "3.7"};
    PtySession pty(dir.path(), PtyOptions{.args = args});
    ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
    ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
    pty.Send("p.txt\r360\r100000\r1\r");
    std::string question = "This writes about " + Gigabytes(size.bytes) + ". Continue? (y/n) ";
    ASSERT_TRUE(pty.WaitFor(question)) << Tail(pty);
    // The first place holds the 1.0 size and the second the 3.7 size, in units of 1e9 bytes, for
    // the comparison after the loop. Since the answer is n, neither sweep is ever written.
    gigabytes[lang == Lang::POV37 ? 1 : 0] = static_cast<double>(size.bytes) / 1e9;
    pty.Send("n");
    ASSERT_TRUE(pty.WaitFor("Construct Objects")) << Tail(pty);
    pty.Send("qx");
    EXPECT_EQ(pty.Wait(), 0);
  }
  EXPECT_GT(gigabytes[0], 30);
  EXPECT_LT(gigabytes[1], gigabytes[0] / 3);
}

// Reads the pipe open on `fd` to its end once let go, and keeps what came.
class HeldReader {
 public:
  // Takes over `fd`, which the destructor closes. It is expected to be open without blocking,
  // because Discard relies on that.
  explicit HeldReader(int fd) : fd_(fd) {}
  ~HeldReader() {
    // The join must come before the close, since the thread reads from the descriptor until the
    // writer is done.
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  HeldReader(const HeldReader&) = delete;
  HeldReader& operator=(const HeldReader&) = delete;
  // Bytes waiting in the pipe, and whether it takes no more.
  size_t Waiting() const {
    int count = 0;
    ioctl(fd_, FIONREAD, &count);
    return static_cast<size_t>(count);
  }
  // Compares the waiting bytes with the pipe's capacity as the kernel gives it, so the test does
  // not depend on a particular size.
  bool Full() const { return Waiting() == static_cast<size_t>(fcntl(fd_, F_GETPIPE_SZ)); }
  void Discard() {
    char chunk[4096];
    // Ends when the pipe is empty, because a read without blocking then returns -1. It has to be
    // called before LetGo, after which the read would wait instead.
    while (read(fd_, chunk, sizeof chunk) > 0) {
    }
  }
  void LetGo() {
    // Reads must block from here on. Otherwise the thread would stop at the first moment the pipe
    // was empty and take that for the end of the file.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    thread_ = std::thread([this] {
      char chunk[1 << 16];
      ssize_t n;
      while ((n = read(fd_, chunk, sizeof chunk)) > 0) text_.append(chunk, static_cast<size_t>(n));
    });
  }
  // What came after Discard; only once the writer has closed it.
  const std::string& Text() {
    // The join is what makes the text readable here without a lock: the thread alone adds to it
    // and has ended by then.
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  int fd_;
  std::thread thread_;
  std::string text_;
};

TEST(TypedAhead, KeysTypedWhileTheProgramIsBusyWaitUnechoedForTheReadsTheyAreFor) {
  TempDir dir;
  std::string pipe = dir.File("s.pov");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // Opened before the program starts and without blocking, as there is no writer yet. With a
  // reader in place the program can open the pipe at once.
  int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  HeldReader scene(fd);
  WriteFile(dir.File("p.txt"), "0 1\n1 2\n");
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
  scene.Discard();  // the head and the opening, written before the prompt was read
  pty.Send("p.txt\r360\r20000\r0\r");  // some 4.6 MB
  // A full pipe: the sweep is written and cannot end before the pipe is read.
  for (int i = 0; i < 500 && !scene.Full(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // With the pipe full and nobody reading, the program is stuck in a write. This fixes the moment
  // at which the keys are typed, without depending on the speed of the machine.
  ASSERT_TRUE(scene.Full()) << scene.Waiting() << Tail(pty);
  size_t typed = pty.Screen().size();
  // The return key, a sphere's form with two of its three numbers, and the end of input.
  pty.SendAtOnce("\rqas1 2\r\x04");
  for (int i = 0; i < 500 && pty.Unread() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The keys must be waiting in the terminal before the reader lets the sweep go on; otherwise
  // they might be typed after the program had stopped being busy.
  ASSERT_GT(pty.Unread(), 0u);
  scene.LetGo();
  int status = pty.Wait(10);
  EXPECT_EQ(status, 0) << Tail(pty);
  std::string screen = ScreenSince(pty, typed);
  size_t done = screen.find("Sweep Surface Complete - Press Enter to Return: ");
  ASSERT_NE(done, std::string::npos) << Tail(pty);
  // Nothing typed was shown while the sweep went on, and each key came to its own read.
  EXPECT_EQ(screen.substr(0, done).find("qas1 2"), std::string::npos) << screen.substr(0, done);
  // The search starts at the completion message, so the numbers must show up at the sphere's own
  // prompt. The third number never comes, and the end of input finishes the file with status 0.
  EXPECT_NE(screen.find("Enter Sphere Origin (x1 y1 z1) 1 2\r\n", done), std::string::npos)
      << Tail(pty);
  EXPECT_NE(screen.find("\r\nondrel: s.pov finished after end of input\r\n"), std::string::npos)
      << Tail(pty);
  if (status != 0) return;  // the pipe ends only once the program is ended
  std::string text = scene.Text();
  EXPECT_GT(text.size(), size_t{4} << 20);
  ASSERT_GE(text.size(), PovClosing("T").size());
  // The sphere had only two numbers, so nothing of it may follow the sweep: the last bytes must be
  // the closing of the object.
  EXPECT_EQ(text.substr(text.size() - PovClosing("T").size()), PovClosing("T"));
  EXPECT_TRUE(TerminalRestored(pty));
}

TEST(TypedAhead, KeysTypedBeforeAFormsFirstPromptIsShownWaitForTheLineEditor) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  pty.Send("qa");
  ASSERT_TRUE(pty.WaitFor("Add Objects"));
  ASSERT_TRUE(pty.WaitFor("T (union)"));
  // Ctrl-S holds the screen back, so the sphere's form stops at the write of its screen.
  pty.Send("\x13");
  // Taken while the screen is held back, so everything the sphere's form shows lies behind this
  // offset.
  size_t typed = pty.Screen().size();
  pty.SendAtOnce("s");
  // Sending the numbers only once the program is blocked in its write makes sure that they arrive
  // before the first prompt is shown and the line editor starts reading.
  ASSERT_TRUE(pty.WaitUntilWritingTheScreen()) << Tail(pty);
  pty.SendAtOnce("1 2\r\x04");  // two of the three numbers, then the end of input
  for (int i = 0; i < 500 && pty.Unread() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(pty.Unread(), 0u);
  pty.Send("\x11");  // Ctrl-Q lets the screen go on
  EXPECT_EQ(pty.Wait(), 0) << Tail(pty);
  std::string screen = ScreenSince(pty, typed);
  // The typed numbers are shown once, by the line editor after the prompt.
  std::string prompt = "Enter Sphere Origin (x1 y1 z1) ";
  size_t at = screen.find(prompt + "1 2\r\n");
  ASSERT_NE(at, std::string::npos) << screen;
  // The very first "1 2" has to be the one right after the prompt. An earlier one would mean the
  // terminal itself had echoed the keys as they were typed.
  EXPECT_EQ(screen.find("1 2"), at + prompt.size()) << screen;
  EXPECT_NE(screen.find("\r\nondrel: s.pov finished after end of input\r\n"), std::string::npos)
      << Tail(pty);
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
  EXPECT_TRUE(TerminalRestored(pty));
}

}  // namespace
