// The session journal: what it writes, and that replaying it gives the same scene files.
#include "console/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// The coordinate files the constructions of the runs below read.
const std::map<std::string, std::string> kCoordFiles = {
    {"vase.txt", "0 0.5\n1 1\n2 0.75\n"},
    {"sq.txt", "0 0\n1 0\n1 1\n0 1\n"},
    {"sq3.txt", "0 0 1\n1 0 1\n1 1 2\n"},
    {"big.txt", "0 1\n1 2\n1e400 2\n"},
};

// The names in the map do double duty: they are supplied to a run here and skipped by MadeFiles,
// so a coordinate file added to the map never counts as output of a run.
void WriteCoordFiles(const TempDir& dir) {
  for (const auto& [name, text] : kCoordFiles) WriteFile(dir.File(name), text);
}

// Every file of `dir` but the coordinate files and the journal, with its bytes.
std::map<std::string, std::string> MadeFiles(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    // The match is on the exact name, so a kept earlier journal such as j.txt~ would still be
    // counted as a made file.
    if (kCoordFiles.count(name) || name == "j.txt") continue;
    files[name] = ReadFile(entry.path().string());
  }
  return files;
}

// The journal replayed through standard input in a fresh folder with the same coordinate
// files: the files it makes there, and the replay's own journal in `again`.
std::map<std::string, std::string> Replay(const std::string& journalText,
                                          std::string* again = nullptr) {
  // A folder of its own means that each file found in it comes from the replay. The map returned
  // holds names and bytes, not paths, so it stays usable after this folder's object is gone.
  TempDir dir;
  WriteCoordFiles(dir);
  RunResult run = RunSession(dir.path(), journalText, {"--journal", "j.txt"});
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
  // stand in a function that returns a map. The caller still gets the files for its own
  // comparison.
  EXPECT_EQ(run.status, 0) << run.errors;
  if (again) *again = ReadFile(dir.File("j.txt"));
  return MadeFiles(dir);
}

// A journal without its two header lines, which name the folder of the run.
std::string Body(const std::string& journalText) {
  // For "# a\n# b\nx\n", first is 3 and second is 7, so the text from 8 on, "x\n", is returned.
  // With fewer than two newlines the result is empty, and two empty bodies compare equal, which is
  // why the callers that compare two journals also check that the body is not empty.
  size_t first = journalText.find('\n');
  size_t second = first == std::string::npos ? first : journalText.find('\n', first + 1);
  return second == std::string::npos ? "" : journalText.substr(second + 1);
}

// Keys typed on the terminal: "\r" is Enter.
const std::string kOpen = "ffs.pov\roT\ruq";
// Each of these keys reaches the program as several bytes, the first being the Escape byte itself.
// That is why Escape alone, below, needs a pause after it to be told from the start of a longer
// key.
constexpr const char* kUp = "\x1b[A";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kF1 = "\x1bOP";
// Escape alone: nothing follows it for a while ("\xff" is that pause, not a key).
constexpr const char* kEscape = "\x1b\xff";

// Sends the keys one byte at a time, so a cursor key arrives as separate bytes, as it may on a
// real terminal.
void Type(PtySession& pty, const std::string& keys) {
  for (char c : keys) {
    // Both sides are plain char, so the comparison holds whether char is signed or not.
    if (c == '\xff') {
      // Without the wait the next key typed would directly follow the Escape byte and could be
      // read with it as one key.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else {
      pty.Send(std::string(1, c));
    }
  }
}

// How a run comes to its end. With Exit the keys themselves leave the program, with EndOfInput the
// test sends Ctrl-D and with Term it sends SIGTERM; the last two wait for the row's tail first.
enum class End { Exit, EndOfInput, Term };

// One row of the table below: the keys to type, how the run is then ended, and what must be found
// afterwards.
struct TerminalRun {
  std::string name;
  std::string keys;
  End end;
  std::string tail;               // the screen's end when the run is ended (EndOfInput and Term)
  std::vector<std::string> made;  // files the run must have written
  // Not in the journal: a huge construction that its replay must not start.
  std::string absent = {};
};

// The key strings run menu keys and form answers together. In kOpen + "as0 0 0\r1\r\r", kOpen goes
// to File Operations, opens s.pov, starts the union T and returns to the main menu; then "a" is
// Add Objects, "s" the sphere, "0 0 0" its origin, "1" its radius, and the last Enter answers the
// return prompt. A string is split into pieces so that each form can be read by itself.
std::vector<TerminalRun> TerminalRuns() {
  return {
      {"every menu, ignored keys and eXit", "aqcqfqpq1#\r?x", End::Exit, "", {}},
      {"every form of the Add menu",
       kOpen + "a" + "c0 0 0\r2 4 6\r0 45 0\r\r" + "yx0\r4\r1\r1\r0.5\r0 0 0\r\r" +
           "yy3\r0\r0\r0\r1\r0 0 10\r\r" + "yz0\r5\r1\r1\r0.25\r0 0 0\r\r" + "yq" +
           "s0 x\r0 -1 0\r1.5\r\r" + "ox0\r2\r0\r0\r1\r0 0 0\r\r" + "oy2\r0\r0\r0\r1\r0 0 0\r\r" +
           "oz2\r0\r0\r0\r1\r0 30 0\r\r" + "p2\r0\r0\r0\r1\r0 0 0\r\r" +
           "t0 0 0\r1 0 0\r0 1 0\r\r" + "v\r" + "qfoqa" + "v0 2 -10\r0 0 0\r1.333\r\r" +
           "l5 10 -10\r\r" + "s\r" + "qx",
       End::Exit,
       "",
       {"s.pov"}},
      {"the three constructions",
       kOpen + "c" + "svase.txt\r360\r24\r1\r\r" + "svase.txt\r90\r3\r0\r\r" +
           "psq.txt\ry\rn\r0\ry\r\r" + "psq.txt\rn\rn\r2\rn\r\r" + "esq.txt\rn\r1\r0\ry\r" +
           "esq3.txt\ry\r-1\rn\r" + "snofile.txt\r\r" + "qx",
       End::Exit,
       "",
       {"s.pov"}},
      {"a type switch and capped cylinders",
       "ptq" + kOpen + "pt\rq" + "ayx0\r4\r1\r1\r0.5\r0 0 0\r\rq" + "pcq" +
           "ayy3\r0\r0\r0\r1\r\rq" + "ffq" + "ptq" + "fft.pov\roTt\rdqas1 1 1\r2\r\rqx",
       End::Exit,
       "",
       {"s.pov", "t.pov"}},
      {"several scene files in one run",
       kOpen + "fff" + "two.pov\roU\ri" + "qas1 1 1\r2\r\rq" + "fff" + "three.pov\rq" + "x",
       End::Exit,
       "",
       {"s.pov", "two.pov", "three.pov"}},
      {"a scene file name with blanks, and one of quotes",
       "ffmy scene.pov\roT\ruqas0 0 0\r1\r\rqfff\"q\"\roU\ruqx",
       End::Exit,
       "",
       {"my scene.pov", "\"q\""}},
      {"names and keys that begin with #",
       "ff#s.pov\ro#T\rT2\r#q#as0 0 0\r1\r#qx",
       End::Exit,
       "",
       {"#s.pov"}},
      {"cancelled forms: Escape and Ctrl-G at names, numbers, choosers and the type",
       "ffhalf" + std::string(kEscape) + "fs.pov\r" + "oGone\r" + kEscape + "oT\r\x07" + "oT\ruq" +
           "a" + "s1 2" + kEscape + "c0 0 0\r1 1 1\r\x07" + "y" + kEscape + "s0 0 0\r1\r\rq" +
           "csvase.txt\r" + kEscape + "svase.txt\r90\r3\r1\r\rqx",
       End::Exit,
       "",
       {"s.pov"}},
      {"surplus words dropped at the end of a form",
       kOpen + "as0 0 0 1 5\r\r" + "s1 1 1\r2\r\r" + "c0 0 0 1 1 1 0 0 0 9 9\r\rqx",
       End::Exit,
       "",
       {"s.pov"}},
      {"cursor and function keys at menus, choosers, the type and the return prompt",
       std::string(kUp) + "ffs.pov\roT\r" + kRight + "iq" + "a" + kRight + "y" + kRight +
           "x0\r4\r1\r1\r0.5\r0 0 0\r" + kF1 + "s0 0 0\r12" + kLeft + "3\r\rqx",
       End::Exit,
       "",
       {"s.pov"}},
      {"a construction stopped by a number beyond a double",
       kOpen + "csbig.txt\r360\r4\r0\r\rsvase.txt\r90\r2\r0\r\rqx",
       End::Exit,
       "",
       {"s.pov"}},
      {"a construction refused at its size question",
       kOpen + "csvase.txt\r360\r100000000\r1\rnqx",
       End::Exit,
       "",
       {"s.pov"},
       "100000000"},
      {"end of input inside a form",
       kOpen + "as1 2 3\r",
       End::EndOfInput,
       "Enter Sphere Radius ",
       {"s.pov"}},
      {"SIGTERM at a menu", kOpen + "as0 0 0\r1\r\r", End::Term, "T (union)", {"s.pov"}},
      {"SIGTERM at a form's return key",
       kOpen + "as0 0 0\r1\r",
       End::Term,
       "Press Enter to Return: ",
       {"s.pov"}},
  };
}

// Types each row on a pseudo-terminal with a journal, then feeds that journal to a second run
// through standard input. Both runs must leave the same files with the same bytes. An ASSERT that
// fails ends the whole test, so the rows after it are not tried.
TEST(Journal, EveryTerminalRunReplaysToTheSameFiles) {
  for (const TerminalRun& row : TerminalRuns()) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteCoordFiles(dir);
    PtySession pty(dir.path(), {.args = {"--journal", "j.txt"}});
    // The status block of the first menu ends with these words, so no key is sent before the
    // program has drawn it.
    ASSERT_TRUE(pty.WaitForTail("NONE (union)"));
    Type(pty, row.keys);
    int status = -1;
    if (row.end == End::Exit) {
      status = pty.Wait(10);
      EXPECT_EQ(status, 0);
    } else {
      // The run is cut off only once the expected prompt ends the screen. Otherwise the end could
      // fall while earlier keys were still being handled, and the journal would differ from one
      // test run to the next.
      ASSERT_TRUE(pty.WaitForTail(row.tail)) << pty.Screen();
      if (row.end == End::EndOfInput) {
        // Ctrl-D, the end of input on a terminal. It counts as a normal end, so the status is 0,
        // while SIGTERM below gives 128 + 15 = 143.
        pty.Send("\x04");
        EXPECT_EQ(pty.Wait(10), 0);
      } else {
        pty.Signal(SIGTERM);
        EXPECT_EQ(pty.Wait(10), 128 + SIGTERM);
      }
    }
    std::map<std::string, std::string> made = MadeFiles(dir);
    for (const std::string& name : row.made) {
      // The count is taken before made[name] is used, since operator[] adds a name that is
      // missing.
      EXPECT_TRUE(made.count(name)) << name;
      EXPECT_FALSE(made[name].empty()) << name;
    }
    // With each expected name found above, equal sizes mean that the run left no other file
    // behind.
    EXPECT_EQ(made.size(), row.made.size());
    std::string journalText = ReadFile(dir.File("j.txt"));
    // An ASSERT, because going on would replay the journal and start the huge construction. In the
    // row refused at its size question, the segment count 100000000 must not appear anywhere in
    // the journal.
    if (!row.absent.empty()) {
      ASSERT_EQ(journalText.find(row.absent), std::string::npos);
    }
    std::string again;
    EXPECT_EQ(Replay(journalText, &again), made) << journalText;
    // The replay takes the same keys and entries, so it journals itself the same.
    EXPECT_FALSE(Body(journalText).empty());
    // Only the bodies can be compared, as each header names the folder of its own run.
    EXPECT_EQ(Body(again), Body(journalText));
  }
}

// The header the journal begins with, for a run in `dir`.
std::string Header(const TempDir& dir, const std::string& options = "") {
  // The path is made canonical because the header is expected to show the folder with links
  // resolved. Options are passed with their leading blank: " --pov 3.7" gives "ondrel --pov 3.7 <
  // j.txt".
  return "# Ondrel 1.2 journal of a run in " + fs::canonical(dir.path()).string() +
         "\n# Replay it there with: ondrel" + options + " < j.txt\n";
}

// The session puts several keys or numbers on a line, and the journal must split them: "ff"
// becomes two lines and "0 -1 0 1.5" four. The empty line is the answer to the return prompt. The
// comment stands before the keys of its action although it also tells the answers given after
// them.
TEST(Journal, OneLineAKeyOrEntryWithACommentBeforeEachAction) {
  TempDir dir;
  RunResult run = RunSession(dir.path(), "ff\ns.pov\no\nT\nu\nq\nas\n0 -1 0 1.5\n\nqx\n",
                             {"--journal", "j.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.File("j.txt")), Header(dir) +
                                             "# Main menu: File Operations\n"
                                             "f\n"
                                             "# File: open s.pov\n"
                                             "f\n"
                                             "s.pov\n"
                                             "# File: start object T, union\n"
                                             "o\n"
                                             "T\n"
                                             "u\n"
                                             "# File Operations: back to the main menu\n"
                                             "q\n"
                                             "# Main menu: Add Objects\n"
                                             "a\n"
                                             "# Add Sphere: origin 0 -1 0, radius 1.5\n"
                                             "s\n"
                                             "0\n"
                                             "-1\n"
                                             "0\n"
                                             "1.5\n"
                                             "\n"
                                             "# Add Objects: back to the main menu\n"
                                             "q\n"
                                             "# Main menu: exit\n"
                                             "x\n");
}

// Each row is a short session run after the common opening, with the comment line it must leave in
// the journal. Between them the rows cover completed forms, forms left early, toggles and
// constructions.
TEST(Journal, TheCommentSaysWhatEachActionDid) {
  struct Row {
    std::string session;  // from the main menu, with s.pov open and object T started
    std::string comment;
  };
  const std::string open = "ff\ns.pov\no\nT\nu\nq\n";
  // A comment gives the values finally taken, not all that was typed: the sphere first answered
  // with "0 zero 7" reads "origin 0 0 0". Numbers given one to a line and several to a line must
  // read alike, as the two sweeps show with "360\n24\n1" and "90 3 0".
  std::vector<Row> rows = {
      {"ac\n0 0 0\n2 4 6\n0 45 0\n\n",
       "# Add Cube: lower left close 0 0 0, upper right far 2 4 6, rotation 0 45 0"},
      {"ayx\n0 4 1 1 0.5 0 0 0\n\n",
       "# Add Cylinder: X axis, left x 0, right x 4, y axis 1, z axis 1, radius 0.5, "
       "rotation 0 0 0"},
      {"ayq", "# Add Cylinder: nothing done"},
      {"aoy\n2 0 0 0 1 0 0 0\n\n",
       "# Add Cone: Y axis, apex y 2, base y 0, x axis 0, z axis 0, base radius 1, "
       "rotation 0 0 0"},
      {"ap\n2 0 0 0 1 0 0 0\n\n",
       "# Add Pyramid: apex y 2, base y 0, x axis 0, z axis 0, base radius 1, rotation 0 0 0"},
      {"at\n0 0 0 1 0 0 0 1 0\n\n",
       "# Add Triangular Patch: vertex 1 0 0 0, vertex 2 1 0 0, vertex 3 0 1 0"},
      {"as\n0 zero 7\n0 0 0\n1\n\n", "# Add Sphere: origin 0 0 0, radius 1"},
      {"av\n\n", "# Add Viewpoint: nothing done"},
      {"ff\n", "# File: end object T, close s.pov"},
      {"fo\n", "# File: end object T"},
      {"pc\n", "# Properties: capped cylinders ON"},
      {"pt\n\n", "# Properties: nothing done"},
      {"cs\nvase.txt\n360\n24\n1\n\n",
       "# Construct Sweep Surface: vase.txt, 360 degrees, 24 segments, smooth"},
      {"cs\nvase.txt\n90 3 0\n\n",
       "# Construct Sweep Surface: vase.txt, 90 degrees, 3 segments, flat"},
      {"cp\nsq.txt\ny\nn\n0\ny\n\n",
       "# Construct Complex Polygon: sq.txt, first entry the common node, 2D, z plane 0, "
       "closed"},
      {"cp\nsq.txt\nn\ny\nn\n\n",
       "# Construct Complex Polygon: sq.txt, common node at the centre, 3D, open"},
      {"ce\nsq.txt\nn\n1\n0\ny\n",
       "# Construct Extrusion: sq.txt, 2D, z top 1, z bottom 0, closed"},
      {"ce\nsq.txt\ny\n-1\nn\n", "# Construct Extrusion: sq.txt, 3D, z relative -1, open"},
      {"cs\nnofile.txt\n\n", "# Construct Sweep Surface: nofile.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.session);
    TempDir dir;
    WriteCoordFiles(dir);
    // The rows have no exit key, so these runs end when their input does.
    RunResult run = RunSession(dir.path(), open + row.session, {"--journal", "j.txt"});
    std::string text = ReadFile(dir.File("j.txt"));
    // The newlines on both sides make this a match of a whole line; a comment with further words
    // after the expected ones does not pass.
    EXPECT_NE(text.find("\n" + row.comment + "\n"), std::string::npos) << text;
  }
}

TEST(Journal, FileActionsSayWhatTheyChanged) {
  TempDir dir;
  // The first name is in a folder that does not exist, so the open fails and the empty line
  // answers the return prompt. The next "f" opens d.pov and the one after it closes it again, as
  // the same key does both. Then "q" leaves the menu and "ptc" changes two properties.
  RunResult run =
      RunSession(dir.path(), "ff\nnodir/x.pov\n\nf\nd.pov\nf\nqptcqx\n", {"--journal", "j.txt"});
  std::string text = ReadFile(dir.File("j.txt"));
  for (std::string comment :
       {"# File: open nodir/x.pov, not opened", "# File: open d.pov", "# File: close d.pov",
        "# Properties: scene file type DKB", "# Properties: capped cylinders ON"}) {
    EXPECT_NE(text.find("\n" + comment + "\n"), std::string::npos) << comment << "\n" << text;
  }
}

// The lines of `text` from the one that begins with `from` up to, not with, the next comment.
std::string WithoutBlock(const std::string& text, const std::string& from) {
  // Returns what is left of the text when the block is taken out. For "a\n# B\n1\n# C\nx\n" and "#
  // B", start is 1 and end is 7, which leaves "a\n# C\nx\n". The newline put before `from` ties
  // the match to the start of a line.
  size_t start = text.find("\n" + from);
  if (start == std::string::npos) return "";
  // The search begins one past start, or it would find the newline and # of the block itself. The
  // block must be followed by another comment, since end is used without a test for npos.
  size_t end = text.find("\n#", start + 1);
  return text.substr(0, start + 1) + text.substr(end + 1);
}

// Shows that a journal can be edited by hand. Taking out the lines of one sphere must give the
// scene of a session that never had it, and changing its radius must give the scene of a session
// typed with the new one.
TEST(Journal, DeletingAnActionsLinesUndoesItAndChangingANumberRedoesIt) {
  // The three parts join into one session: `before` ends inside the Add menu, so `wrong` and
  // `after` can each begin with the key of a form, and leaving out `wrong` still gives a valid
  // session.
  const std::string before = "ff\ns.pov\no\nT\nu\nq\nas\n0 0 0\n1\n\n";
  const std::string wrong = "s\n0 2 0\n15\n\n";
  const std::string after = "c\n-1 -1 -1\n1 1 1\n0 0 0\n\nqx\n";
  TempDir dir;
  RunSession(dir.path(), before + wrong + after, {"--journal", "j.txt"});
  std::string text = ReadFile(dir.File("j.txt"));

  std::string undone = WithoutBlock(text, "# Add Sphere: origin 0 2 0, radius 15");
  ASSERT_FALSE(undone.empty()) << text;
  TempDir without;
  RunSession(without.path(), before + after);
  EXPECT_EQ(Replay(undone), MadeFiles(without));

  // Finds the entry line and not the comment, where 15 has a blank before it instead of a newline.
  // The 4 characters replaced are the two newlines and the two digits. The comment goes on saying
  // "radius 15", which does not matter to the replay.
  size_t radius = text.find("\n15\n");
  ASSERT_NE(radius, std::string::npos);
  std::string redone = text;
  redone.replace(radius, 4, "\n1.5\n");
  TempDir mended;
  RunSession(mended.path(), before + "s\n0 2 0\n1.5\n\n" + after);
  EXPECT_EQ(Replay(redone), MadeFiles(mended));
  // Guards against a comparison that would hold even if the changed number had no effect on the
  // scene.
  EXPECT_NE(Replay(redone), Replay(text));
}

// Every line of `session` with a comment line before it, and one at the end.
std::string Commented(const std::string& session) {
  // "a\nb\n" becomes "# comment 1\na\n# comment 2\nb\n# the end". The last comment has no newline
  // after it, so a comment cut off by the end of input is tried as well.
  std::istringstream in(session);
  std::string text;
  int n = 0;
  for (std::string line; std::getline(in, line);)
    text += "# comment " + std::to_string(++n) + "\n" + line + "\n";
  return text + "# the end";
}

TEST(Journal, CommentLinesInASessionFileChangeNothing) {
  // Comments before menu keys, names, every kind of number, the CSG type key, the axis
  // keys, the return keys and the yes/no answers.
  const std::string session =
      "f\nf\ns.pov\no\nT\nu\nq\na\nc\n0 0 0\n2 4 6\n0 45 0\n\ny\nx\n0\n4\n1\n1\n0.5\n0 0 0\n\n"
      "s\n1 1 1\n2\n\nq\nc\ns\nvase.txt\n360\n24\n1\n\np\nsq.txt\ny\nn\n0\ny\n\ne\nsq.txt\nn\n"
      "1\n0\ny\nq\nx\n";
  TempDir plain;
  WriteCoordFiles(plain);
  RunResult first = RunSession(plain.path(), session);
  TempDir commented;
  WriteCoordFiles(commented);
  RunResult second = RunSession(commented.path(), Commented(session));
  EXPECT_EQ(second.status, 0);
  std::string scene = ReadFile(plain.File("s.pov"));
  // Makes sure that the session got as far as the smooth sweep. Two runs that both went astray
  // early could otherwise agree and pass.
  EXPECT_NE(scene.find("smooth_triangle"), std::string::npos);
  EXPECT_EQ(ReadFile(commented.File("s.pov")), scene);
  // The screens must match too, so comment lines may be neither echoed nor answered with an error
  // or a repeated prompt.
  EXPECT_EQ(second.screen, first.screen);
}

// Checks the text written for single keys, entries and file names. A line that began with # would
// be taken for a comment in the replay, so none of them may give one.
TEST(Journal, KeysAndEntriesAreWrittenSoTheyReplay) {
  struct Row {
    int key;
    std::string line;
  };
  // The # key, Escape and a code too large for one byte are each written as a blank, which keeps
  // one line for the key. A line with nothing on it is Enter, so these keys cannot be written that
  // way. The first element names Row because the type of the list is deduced from it.
  for (Row row : {Row{'f', "f\n"},
                  {'\n', "\n"},
                  {' ', " \n"},
                  {'#', " \n"},
                  {0x1b, " \n"},
                  {0x104, " \n"},
                  {0x7f, "\x7f\n"}}) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(Journal::KeyLine(row.key), row.line);
  }
  // Entries and names differ in how they treat blanks. A leading # gets a blank before it in both,
  // but a name with a blank inside is put in quotes, and then "#my scene" needs no blank as its
  // line begins with the quote. A name that has quotes of its own gets a second pair around them.
  EXPECT_EQ(Journal::EntryLine("scene.pov"), "scene.pov\n");
  EXPECT_EQ(Journal::EntryLine("#scene.pov"), " #scene.pov\n");
  EXPECT_EQ(Journal::EntryLine("a#b"), "a#b\n");
  EXPECT_EQ(Journal::NameLine("scene.pov"), "scene.pov\n");
  EXPECT_EQ(Journal::NameLine("#scene.pov"), " #scene.pov\n");
  EXPECT_EQ(Journal::NameLine("my scene.pov"), "\"my scene.pov\"\n");
  EXPECT_EQ(Journal::NameLine("#my scene"), "\"#my scene\"\n");
  EXPECT_EQ(Journal::NameLine("\"x\""), "\"\"x\"\"\n");
}

// Checks how a prompt and its answer become a piece of the action's comment. With "Add Cube", the
// prompt "Enter Lower Left  Close (x1 y1 z1) " and the words "0 0 0" give "lower left close 0 0
// 0": the verb and the hint in brackets go, the double blank becomes one, and the rest is in lower
// case.
TEST(Journal, AnswersReadInTheWordsOfTheScreen) {
  struct Row {
    std::string prompt, words, action, said;
  };
  // Words that the action already says are left out, whatever their case, as with "Lightsource"
  // under "Add LightSource". The yes/no rows use capitals on purpose: "N" still reads as 3D and
  // "Y" as open, and a smooth answer of 2 counts as yes. The last row is a prompt with no wording
  // of its own.
  std::vector<Row> rows = {
      {"Enter Sphere Origin (x1 y1 z1) ", "0 -1 0", "Add Sphere", "origin 0 -1 0"},
      {"Enter Sphere Radius ", "1.5", "Add Sphere", "radius 1.5"},
      {"Enter Lower Left  Close (x1 y1 z1) ", "0 0 0", "Add Cube", "lower left close 0 0 0"},
      {"\nEnter Cylinder Radius ", "2", "Add Cylinder", "radius 2"},
      {"Enter Lightsource Location (x y z) ", "1 2 3", "Add LightSource", "location 1 2 3"},
      {"\nEnter Scene Filename ", "first.pov", "File", "open first.pov"},
      {"\nEnter Object Name ", "Table", "File", "start object Table"},
      {"Smooth Triangles (1=yes 0-no) ", "0", "Construct Sweep Surface", "flat"},
      {"Smooth Triangles (1=yes 0-no) ", "2", "Construct Sweep Surface", "smooth"},
      {"Is Input File 3D (y/n)", "N", "Construct Extrusion", "3D"},
      {"Do you want to close the Polygon (y/n)", "Y", "Construct Complex Polygon", "open"},
      {"Some New Question ", "7", "Add Thing", "some new question 7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prompt);
    EXPECT_EQ(DescribeAnswer(row.prompt, row.words, row.action), row.said);
  }
}

// Input stops after the origin, with the radius still to come. The unfinished action is kept with
// the entries it had, and its comment says that the run ended there.
TEST(Journal, AnEndedRunKeepsTheActionCutOffAtARead) {
  TempDir dir;
  RunResult run =
      RunSession(dir.path(), "ff\ns.pov\no\nT\nu\nq\nas\n1 2 3\n", {"--journal", "j.txt"});
  EXPECT_EQ(run.status, 0);
  std::string text = ReadFile(dir.File("j.txt"));
  std::string tail = "# Add Sphere: origin 1 2 3 (the run ended here)\ns\n1\n2\n3\n";
  // Without this check a journal shorter than the tail would make the unsigned subtraction below
  // wrap round, and substr would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(Journal, TheOptionIsListedAndAJournalThatCannotBeCreatedStopsTheRun) {
  TempDir dir;
  RunResult help = RunSession(dir.path(), "", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.screen.find("\n  --journal FILE    write FILE"), std::string::npos) << help.screen;

  // The folder is missing, so the journal cannot be opened. The empty screen and the missing s.pov
  // show that the run stops before it draws a menu or acts on the session.
  RunResult bad = RunSession(dir.path(), "ff\ns.pov\nx\n", {"--journal", "nodir/j.txt"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.errors,
            "ondrel: journal nodir/j.txt could not be created: No such file or directory\n");
  EXPECT_EQ(bad.screen, "");
  EXPECT_FALSE(FileExists(dir.File("s.pov")));

  // /dev/full can be opened but refuses each write for lack of space, so this covers a failure in
  // writing the header rather than in opening the file.
  RunResult full = RunSession(dir.path(), "x\n", {"--journal", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors,
            "ondrel: journal /dev/full could not be created: No space left on device\n");

  // A wrong command line gives status 2, against 1 for a journal that cannot be created, and the
  // help text follows the message on the error stream.
  RunResult missing = RunSession(dir.path(), "", {"--journal"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.errors, "ondrel: --journal needs a file name\n" + help.screen);
}

// The scene version chosen on the command line affects the replay, so the header repeats it. The
// --journal option itself is not repeated.
TEST(Journal, TheHeaderNamesTheOptionsTheReplayNeeds) {
  TempDir dir;
  RunSession(dir.path(), "x\n", {"--pov", "3.7", "--journal", "j.txt"});
  EXPECT_EQ(ReadFile(dir.File("j.txt")), Header(dir, " --pov 3.7") + "# Main menu: exit\nx\n");
}

// From the first menu: opens s.pov with the union T and starts a sweep of vase.txt of 200
// million smooth triangles, up to the question before it; false if that did not come.
bool StartHugeSweep(PtySession& pty) {
  // Each step waits for its prompt before more is typed. The question is left unanswered, so that
  // one caller can say yes and another can send a signal there.
  if (!pty.WaitForTail("NONE (union)")) return false;
  pty.Send(kOpen + "cs");
  if (!pty.WaitForTail("Enter Coordinate File Name ")) return false;
  pty.Send("vase.txt\r360\r100000000\r1\r");
  return pty.WaitForTail("Continue? (y/n) ");
}

// The signal arrives while the sweep is writing. The journal must name the construction in a
// comment but hold none of its keys, so a replay ends in the Construct menu without starting it
// again.
TEST(Journal, AConstructionStoppedBySignalIsNamedButLeftOut) {
  TempDir dir;
  WriteCoordFiles(dir);
  PtySession pty(dir.path(), {.args = {"--journal", "j.txt"}});
  ASSERT_TRUE(StartHugeSweep(pty));
  pty.Send("y");  // not journalled: a session file is not asked
  std::string path = dir.File("s.pov");
  // Waits for more than 1048576 bytes in the scene file, which proves that the construction is
  // writing when the signal is sent.
  ASSERT_TRUE(WaitUntilLarger(path, 1LL << 20));
  pty.Signal(SIGTERM);
  EXPECT_EQ(pty.Wait(30), 128 + SIGTERM);
  std::string text = ReadFile(dir.File("j.txt"));
  std::string tail =
      "# Main menu: Construct Objects\nc\n# Construct Sweep Surface: vase.txt, 360 degrees, "
      "100000000 segments, smooth (stopped by SIGTERM while it wrote; left out)\n";
  ASSERT_GE(text.size(), tail.size());
  // A replay of the sweep would write 78 GB: only a journal without it is replayed.
  ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
  // The expected files come from a session that enters the Construct menu and goes no further.
  TempDir without;
  RunSession(without.path(), "ff\ns.pov\no\nT\nu\nq\nc\n");
  EXPECT_EQ(Replay(text), MadeFiles(without));
}

// Drives a Journal directly, without the program. The calls follow the order of a run: Start with
// the header, then for each action its Key, BeginAction, the prompts and entries, and EndAction or
// DropAction.
TEST(Journal, ADroppedActionLeavesNothingAndTheNextOneIsWritten) {
  TempDir dir;
  Journal j;
  std::string err;
  int fd = open(dir.File("j.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_TRUE(j.Start(fd, "# head\n", &err)) << err;
  // The key comes before BeginAction, so it must be held back until the action's comment can be
  // written above it. Dropping the action has to discard this key as well.
  j.Key('s');
  j.BeginAction("Add Sphere");
  j.Prompt("Enter Sphere Origin (x1 y1 z1) ");
  j.Entry("1");
  j.DropAction();
  // An entry made after the drop still belongs to the dropped action, so neither it nor the
  // EndAction after it may leave anything in the file.
  j.Entry("2");
  j.EndAction("");
  EXPECT_EQ(ReadFile(dir.File("j.txt")), "# head\n");
  // The next key starts afresh. As this action has already ended, EndRun adds no note about the
  // signal to it.
  j.Key('c');
  j.BeginAction("Add Cube");
  j.EndAction("");
  j.EndRun("SIGTERM");
  EXPECT_EQ(ReadFile(dir.File("j.txt")), "# head\n# Add Cube: nothing done\nc\n");
}

// A key with no meaning is journalled as a blank line, so a resize taken for a key would show up
// in the body compared at the end.
TEST(Journal, AResizeAtAMenuIsNoKey) {
  TempDir dir;
  PtySession pty(dir.path(), {.args = {"--journal", "j.txt"}});
  ASSERT_TRUE(pty.WaitForTail("NONE (union)"));
  size_t drawn = pty.Screen().size();
  pty.Resize(30, 100);
  ASSERT_TRUE(pty.WaitForTail("NONE (union)"));
  EXPECT_GT(pty.Screen().size(), drawn);  // the menu was drawn again
  pty.Send("x");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(Body(ReadFile(dir.File("j.txt"))), "# Main menu: exit\nx\n");
}

TEST(Journal, AnEarlierJournalIsKeptAndTheJournalIsLocked) {
  TempDir dir;
  RunSession(dir.path(), "pcqx\n", {"--journal", "j.txt"});
  std::string first = ReadFile(dir.File("j.txt"));
  // Makes the first journal differ from the later ones, so that finding it in j.txt~ proves which
  // run it came from.
  ASSERT_NE(first.find("# Properties: capped cylinders ON"), std::string::npos) << first;

  RunResult second = RunSession(dir.path(), "x\n", {"--journal", "j.txt"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(ReadFile(dir.File("j.txt~")), first);
  EXPECT_EQ(Body(ReadFile(dir.File("j.txt"))), "# Main menu: exit\nx\n");
  // The first menu says so, under its status block.
  EXPECT_NE(second.screen.find("NONE (union)\nPrevious j.txt kept as j.txt~x"), std::string::npos)
      << second.screen;

  // While a run writes it, a second run cannot take it, and nothing of it is touched.
  PtySession pty(dir.path(), {.args = {"--journal", "j.txt"}});
  // This run has moved the second run's journal to j.txt~ in its turn. The terminal turns each
  // newline into "\r\n", which the screen of a piped run does not have.
  ASSERT_TRUE(pty.WaitForTail("NONE (union)\r\nPrevious j.txt kept as j.txt~"));
  // Both files are read before the third run, so that any change made by the refused run would
  // show.
  std::string held = ReadFile(dir.File("j.txt"));
  std::string kept = ReadFile(dir.File("j.txt~"));
  RunResult third = RunSession(dir.path(), "x\n", {"--journal", "j.txt"});
  EXPECT_EQ(third.status, 1);
  EXPECT_EQ(third.errors, "ondrel: journal j.txt is open in another run\n");
  EXPECT_EQ(ReadFile(dir.File("j.txt")), held);
  EXPECT_EQ(ReadFile(dir.File("j.txt~")), kept);
  // Nor can the run itself open its journal as a scene file.
  pty.Send("ffj.txt\r");
  ASSERT_TRUE(pty.WaitFor("\r\nError: Scene File j.txt is this run's journal\r\n\r\n"));
  pty.Send("\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  // The run has gone on writing its journal since `held` was read, so only the beginning must be
  // the same. That is enough to show that the file was not emptied by the attempt to open it as a
  // scene.
  EXPECT_EQ(ReadFile(dir.File("j.txt")).substr(0, held.size()), held);
}

// Reads the pipe `path` to its end on a thread of its own.
class PipeReader {
 public:
  // Opening a pipe for reading waits until a writer opens it. On the test's own thread that would
  // block before the run that writes it could start.
  explicit PipeReader(const std::string& path)
      : thread_([this, path] {
          int fd = open(path.c_str(), O_RDONLY);
          char chunk[4096];
          ssize_t n;
          // If the open failed the loop is not entered and the text stays empty. Otherwise it ends
          // when read returns 0, once the writers have closed the pipe, or on an error.
          while (fd >= 0 && (n = read(fd, chunk, sizeof chunk)) > 0)
            text_.append(chunk, static_cast<size_t>(n));
          if (fd >= 0) close(fd);
        }) {}
  // A std::thread destroyed while still joinable ends the process, so the destructor joins it. It
  // waits for as long as no writer has opened and closed the pipe.
  ~PipeReader() { Text(); }
  // The thread holds a pointer to this object, so a copy could not take it over.
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  // What came, once the writer has closed it.
  const std::string& Text() {
    // After the join the thread no longer touches text_, so it can be read without a lock. The
    // test for joinable lets Text be called again, as the destructor does.
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  // Must stay before thread_: members are built in the order declared, and the thread may append
  // to the text as soon as it starts.
  std::string text_;
  std::thread thread_;
};

bool IsLink(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself where stat would follow it, so a link whose target is missing
  // is still seen as one.
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A journal named by a link: the file it leads to is kept and written, the link stays; a
// pipe or a device behind a link is written as it is.
TEST(Journal, ALinkIsFollowedAndAPipeOrDeviceWrittenAsItIs) {
  TempDir dir;
  // The screen is expected to name the kept file by its resolved path, so the test builds the same
  // path from the canonical folder.
  const std::string real = fs::canonical(dir.path()).string() + "/real.txt";
  WriteFile(real, "ORIGINAL\n");
  ASSERT_EQ(symlink("real.txt", dir.File("jl").c_str()), 0);
  RunResult run = RunSession(dir.path(), "x\n", {"--journal", "jl"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(IsLink(dir.File("jl")));
  // Both tests are needed to rule out a kept copy beside the link, since a dangling link there
  // might not count as an existing file.
  EXPECT_FALSE(IsLink(dir.File("jl~")) || FileExists(dir.File("jl~")));
  EXPECT_EQ(ReadFile(real + "~"), "ORIGINAL\n");
  EXPECT_EQ(Body(ReadFile(real)), "# Main menu: exit\nx\n");
  EXPECT_NE(run.screen.find("NONE (union)\nPrevious jl kept as " + real + "~x"), std::string::npos)
      << run.screen;

  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("fifo", dir.File("jp").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.File("jn").c_str()), 0);
  for (const std::string name : {"jp", "jn"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<PipeReader> reader;
    // The reader has to be there before the run: a pipe opened for writing waits for one or, when
    // opened without blocking, fails.
    if (name == "jp") reader = std::make_unique<PipeReader>(dir.File("fifo"));
    RunResult through = RunSession(dir.path(), "x\n", {"--journal", name});
    EXPECT_EQ(through.status, 0) << through.errors;
    if (reader) {
      EXPECT_EQ(Body(reader->Text()), "# Main menu: exit\nx\n");
    }
    EXPECT_EQ(through.screen.find("Previous "), std::string::npos);
    EXPECT_TRUE(IsLink(dir.File(name)));
    EXPECT_FALSE(IsLink(dir.File(name + "~")) || FileExists(dir.File(name + "~")));
  }
  EXPECT_FALSE(FileExists(dir.File("fifo~")));
  EXPECT_FALSE(FileExists("/dev/null~"));
  // The pipe must still be a pipe after the run, not a regular file put in its place.
  struct stat info {};
  ASSERT_EQ(stat(dir.File("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// However the journal's file is named to the scene file prompt, it is refused before
// anything of it is touched, and the run goes on.
TEST(Journal, TheRunsOwnJournalIsRefusedAsTheSceneFile) {
  struct Row {
    std::string what, journal, scene;
  };
  const Row rows[] = {
      {"its name", "j.txt", "j.txt"},
      {"another spelling of it", "j.txt", "./j.txt"},
      {"a link to it", "j.txt", "link"},
      {"a pipe", "fifo", "fifo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    // The link leads nowhere until the run creates its journal, which it has done by the time the
    // scene file is asked for.
    ASSERT_EQ(symlink("j.txt", dir.File("link").c_str()), 0);
    std::unique_ptr<PipeReader> reader;
    if (row.journal == "fifo") {
      ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
      reader = std::make_unique<PipeReader>(dir.File("fifo"));
    }
    RunResult run =
        RunSession(dir.path(), "ff\n" + row.scene + "\n\nqx\n", {"--journal", row.journal});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.screen.find("\nEnter Scene Filename \nError: Scene File " + row.scene +
                              " is this run's journal\n\nPress Enter to Return "),
              std::string::npos)
        << run.screen;
    // The refused name still appears in the status block, but with the scene file shown as OFF.
    EXPECT_NE(run.screen.find("\t Scene File Status       = OFF \n"
                              "\t Scene File Name         = " +
                              row.scene + " \n"),
              std::string::npos);
    const std::string text = reader ? reader->Text() : ReadFile(dir.File("j.txt"));
    EXPECT_EQ(Body(text),
              "# Main menu: File Operations\nf\n# File: open " + row.scene + ", not opened\nf\n" +
                  row.scene +
                  "\n\n# File Operations: back to the main menu\nq\n# Main menu: exit\nx\n");
    // Shows that neither the start of the run nor the refused open set a journal aside.
    EXPECT_FALSE(FileExists(dir.File("j.txt~")));
  }
}

// A signal at the question before a very large construction: nothing was written, and the
// journal names the action as stopped there and leaves it out, as a refused one is.
TEST(Journal, AConstructionStoppedAtItsSizeQuestionIsNamedButLeftOut) {
  // The same must hold for each of the three signals, with statuses 143, 130 and 129.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteCoordFiles(dir);
    PtySession pty(dir.path(), {.args = {"--journal", "j.txt"}});
    ASSERT_TRUE(StartHugeSweep(pty));
    // No answer has been given yet, unlike in the test above that stops the sweep while it writes,
    // and the comment in the journal has to tell the two cases apart.
    pty.Signal(sig);
    EXPECT_EQ(pty.Wait(), 128 + sig);
    std::string text = ReadFile(dir.File("j.txt"));
    std::string tail =
        "# Main menu: Construct Objects\nc\n# Construct Sweep Surface: vase.txt, "
        "360 degrees, 100000000 segments, smooth (stopped by SIG" +
        std::string(sigabbrev_np(sig)) + " at \"Continue? (y/n)\"; left out)\n";
    ASSERT_GE(text.size(), tail.size());
    // Has to be fatal: input from a file is not asked the size question, so replaying a journal
    // that still held the sweep would start writing it at once.
    ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    TempDir without;
    RunSession(without.path(), "ff\ns.pov\no\nT\nu\nq\nc\n");
    EXPECT_EQ(Replay(text), MadeFiles(without));
  }
}

}  // namespace
