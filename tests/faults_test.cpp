// Faults through the real binary: input that ends or goes wrong anywhere, signals during long
// writes, scene and coordinate files that cannot be used, and typed input of every kind. In
// each case the scene file stays whole, or the error is shown, and the terminal is restored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/dkb_check.h"
#include "render/povray.h"
#include "support/harness.h"
#include "support/texts.h"

namespace {

using namespace std::string_literals;

// A POV scene file holding one union named `name` around `body`.
std::string PovScene(const std::string& body, const std::string& name = "T") {
  return kPovIncludes + PovOpening(name) + body + PovClosing(name);
}

// odATri's POV triangle; each vertex is given as its three numbers.
std::string FlatTri(const std::string& v1, const std::string& v2, const std::string& v3) {
  return "\ttriangle \n\t  { < " + v1 + " > \n\t    < " + v2 + " > \n\t    < " + v3 +
         " > \n\t  }      \n\n";
}

// Opens s.pov and starts the union T, from the main menu, and returns to the main menu.
constexpr const char* kOpenT = "ff\ns.pov\no\nT\nu\nq";

constexpr const char* kTooFew =
    "\nError: Coordinate File holds too few nodes\n\nPress Enter to Return";

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// True when `body` is nothing but whole sweep triangles, flat or smooth, in POV.
bool AllWholeSweepTriangles(const std::string& body, size_t* triangles) {
  std::istringstream lines(body);
  std::string line;
  *triangles = 0;
  while (std::getline(lines, line)) {
    if (line != "      triangle {" && line != "      smooth_triangle {") return false;
    for (int i = 0; i < 3; ++i) {
      if (!std::getline(lines, line) || line.rfind("        <", 0) != 0 || line.back() != '>')
        return false;
    }
    if (!std::getline(lines, line) || line != "      }") return false;
    if (!std::getline(lines, line) || !line.empty()) return false;
    ++*triangles;
  }
  return true;
}

bool TerminalRestored(const PtySession& pty) {
  return (pty.LocalFlags() & (ICANON | ECHO)) == static_cast<unsigned>(ICANON | ECHO);
}

TEST(Faults, EndOfInputAtEveryPromptOfAConstructionLeavesAWholeFile) {
  struct Row {
    std::string session;  // after kOpenT and "c"
    bool meshWritten;     // the mesh was written before input ended
  };
  std::vector<Row> rows = {
      {"s", false},
      {"s\nmissing.txt\n", false},  // the key after the error
      {"s\np.txt\n", false},
      {"s\np.txt\n60\n", false},
      {"s\np.txt\n60\n2\n", false},
      {"s\np.txt\n60\n2\n0\n", true},     // the key after completion
      {"s\none.txt\n60\n2\n0\n", false},  // the key after too few nodes
      {"p", false},
      {"p\nsq.txt\n", false},           // common node (y/n)
      {"p\nsq.txt\ny\n", false},        // 3D (y/n)
      {"p\nsq.txt\ny\nn\n", false},     // Z plane
      {"p\nsq.txt\ny\nn\n5\n", false},  // close (y/n)
      {"p\nsq.txt\ny\nn\n5\ny\n", true},
      {"p\nsq.txt\nn\ny\n", false},  // close (y/n) of the centre fan
      {"p\nsq.txt\nn\ny\ny\n", true},
      {"e", false},
      {"e\nsq.txt\n", false},             // 3D (y/n)
      {"e\nsq.txt\ny\n", false},          // Z relative
      {"e\nsq.txt\nn\n", false},          // Z top
      {"e\nsq.txt\nn\n1\n", false},       // Z bottom
      {"e\nsq.txt\nn\n1\n0\n", false},    // close (y/n)
      {"e\nsq.txt\nn\n1\n0\ny\n", true},  // the Construct menu's key
  };
  auto run = [](const std::string& session) {
    TempDir dir;
    WriteFile(dir.File("p.txt"), "/* cup */\n0 1\n1 1\n");
    WriteFile(dir.File("one.txt"), "0 1\n");
    WriteFile(dir.File("sq.txt"), "0 0\n1 0\n1 1\n0 1\n");
    RunResult result = RunSession(dir.path(), session);
    EXPECT_EQ(result.status, 0);
    return ReadFile(dir.File("s.pov"));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.session);
    std::string cut = run(kOpenT + ("c" + row.session));
    if (row.meshWritten) {
      // The same file as when the session goes on to leave through the menus.
      EXPECT_EQ(cut, run(kOpenT + ("c" + row.session) + "\nqqx\n"));
      EXPECT_GT(cut.size(), PovScene("").size());
    } else {
      EXPECT_EQ(cut, PovScene(""));
    }
  }
}

TEST(Faults, EndOfInputOnATerminalAtAYesNoAnswerRestoresIt) {
  TempDir dir;
  WriteFile(dir.File("sq.txt"), "0 0\n1 0\n1 1\n");
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
  ASSERT_TRUE(pty.OpenCoordinateFilePrompt('p'));
  pty.Send("sq.txt\r");
  ASSERT_TRUE(pty.WaitFor("Common Polygon Node (y/n) "));
  pty.Send("y\r");
  ASSERT_TRUE(pty.WaitFor("Is Input File 3D (y/n) "));
  pty.Send("\x04");  // the terminal's end of input, at the start of a line
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
  EXPECT_TRUE(TerminalRestored(pty));
}

TEST(Faults, ASignalWhileALargeSweepIsWrittenEndsTheObjectAroundWholeTriangles) {
  struct Row {
    int sig;
    const char* smooth;  // the answer to the smooth triangles question
  };
  for (Row row : {Row{SIGINT, "1"}, Row{SIGTERM, "0"}, Row{SIGTERM, "1"}, Row{SIGHUP, "1"}}) {
    int sig = row.sig;
    SCOPED_TRACE(sig);
    SCOPED_TRACE(row.smooth);
    TempDir dir;
    WriteFile(dir.File("p.txt"), "0 1\n1 2\n");
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
    ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
    pty.Send("p.txt\r360\r2000000\r" + std::string(row.smooth) + "\r");  // two per segment
    std::string path = dir.File("s.pov");
    WaitUntilLarger(path, 3LL << 20);
    pty.Signal(sig);
    EXPECT_EQ(pty.Wait(30), 128 + sig);
    EXPECT_TRUE(TerminalRestored(pty));
    std::string scene = ReadFile(path);
    std::string head = kPovIncludes + PovOpening("T");
    std::string tail = PovClosing("T");
    ASSERT_GT(scene.size(), head.size() + tail.size());
    EXPECT_EQ(scene.substr(0, head.size()), head);
    EXPECT_EQ(scene.substr(scene.size() - tail.size()), tail);
    size_t triangles = 0;
    EXPECT_TRUE(AllWholeSweepTriangles(
        scene.substr(head.size(), scene.size() - head.size() - tail.size()), &triangles));
    EXPECT_GT(triangles, 10000u);
    EXPECT_LT(triangles, 4000000u);  // ended part way
  }
}

// The count of the mesh2 list `name` in `scene`, its entries and how many of them are origins
// or faces 0 0 0, "<0,0,0>"; false when the list is not there whole.
bool Mesh2ListEntries(const std::string& scene, const std::string& name, long* count, long* entries,
                      long* nothings) {
  std::string open = "\t  " + name + " { ";
  size_t at = scene.find(open);
  if (at == std::string::npos) return false;
  size_t end = scene.find("\t  }\n", at);
  if (end == std::string::npos) return false;
  *count = std::strtol(scene.c_str() + at + open.size(), nullptr, 10);
  std::string list = scene.substr(at, end - at);
  *entries = static_cast<long>(std::count(list.begin(), list.end(), '<'));
  *nothings = static_cast<long>(Count(list, "<0,0,0>"));
  return true;
}

// POV-Ray 3.7 reads the scene file `name` in `dir` without an error; "" when it does.
std::string Pov37ReadFault(const std::string& dir, const std::string& name) {
  PovRender render = RenderPov(dir, name, 8, 6, PovLanguage::V37);
  if (render.fault.empty()) return "";
  size_t error = render.log.find("Parse Error");
  return render.fault + (error == std::string::npos ? "" : ": " + render.log.substr(error, 200));
}

// A sweep of 200 million segments, told to go on past the size question, into `scene`.
void StartAHugeSmoothSweep(PtySession& pty, const std::string& scene) {
  ASSERT_TRUE(pty.OpenSceneWithObject(scene, "T"));
  ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
  pty.Send("p.txt\r360\r200000000\r1\r");
  ASSERT_TRUE(pty.WaitFor("Continue? (y/n) "));
  pty.Send("y");
}

TEST(Faults, ASignalWhileALargeMesh2IsWrittenEndsItWithinASecondWithItsTrueCounts) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteFile(dir.File("p.txt"), "0 1\n1 2\n");
    PtySession pty(dir.path(), PtyOptions{.args = {"--pov", "3.7"}});
    StartAHugeSmoothSweep(pty, "s.pov");
    std::string path = dir.File("s.pov");
    ASSERT_TRUE(WaitUntilLarger(path, 8LL << 20));
    pty.Signal(sig);
    EXPECT_EQ(pty.Wait(1), 128 + sig);
    std::string scene = ReadFile(path);
    EXPECT_LT(scene.size(), size_t{1} << 30);
    EXPECT_EQ(scene.substr(0, std::string(kPov37Includes).size()), kPov37Includes);
    EXPECT_NE(scene.find("\t  }\n\t}\n"), std::string::npos);
    long cutShort = 0, nothings = 0;
    // Two points a segment edge, the last edge of the full turn being the first; two faces a
    // segment.
    for (auto [name, announced] :
         {std::pair{"vertex_vectors", 400000000L}, std::pair{"normal_vectors", 400000000L},
          std::pair{"face_indices", 400000000L}}) {
      SCOPED_TRACE(name);
      long count = 0, entries = 0, listNothings = 0;
      ASSERT_TRUE(Mesh2ListEntries(scene, name, &count, &entries, &listNothings));
      EXPECT_EQ(entries, count);
      EXPECT_LE(count, announced);
      cutShort += count < announced ? 1 : 0;
      nothings += listNothings;
    }
    EXPECT_EQ(cutShort, 3);
    EXPECT_LE(nothings, 3);
    EXPECT_EQ(Pov37ReadFault(dir.path(), "s.pov"), "");
  }
}

TEST(Faults, ASignalWhileALargeMesh2GoesToAPipeLeavesTheReaderAFilePovRayReads) {
  TempDir dir;
  WriteFile(dir.File("p.txt"), "0 1\n1 2\n");
  std::string pipe = dir.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtySession pty(dir.path(), PtyOptions{.args = {"--pov", "3.7"}});
  ASSERT_TRUE(pty.OpenSceneWithObject("pipe", "T"));
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  // The reader takes 2 MB and waits, as a slow one does, until the signal has come; then it
  // reads to the end.
  std::atomic<bool> signalled{false};
  std::string got;
  std::thread reading([&] {
    char chunk[1 << 16];
    ssize_t n;
    while ((n = read(reader, chunk, sizeof chunk)) > 0) {
      got.append(chunk, static_cast<size_t>(n));
      while (got.size() > (2u << 20) && !signalled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
  pty.Send("p.txt\r360\r300000\r1\r");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pty.Signal(SIGTERM);
  signalled = true;
  EXPECT_EQ(pty.Wait(1), 143);
  reading.join();
  close(reader);
  // Each list keeps its count; what was not written comes from a loop.
  EXPECT_NE(got.find("\t  vertex_vectors { 600000,\n"), std::string::npos);
  EXPECT_NE(got.find("\t  face_indices { 600000,\n#local Ondrel_Fill = 0; #while "
                     "(Ondrel_Fill < 600000) <0,0,0> #local Ondrel_Fill = Ondrel_Fill + 1; #end\n"),
            std::string::npos);
  EXPECT_LT(Count(got, "<0,0,0>"), 10u);
  EXPECT_NE(got.find("#end\n\t  }\n\t}\n\nobject {\n  T\n"), std::string::npos);
  WriteFile(dir.File("got.pov"), got);
  EXPECT_EQ(Pov37ReadFault(dir.path(), "got.pov"), "");
}

// A folder in which not even root can create a file: a read-only folder, or else /sys.
std::string ReadOnlyFolder(const TempDir& dir) {
  std::string folder = dir.File("ro");
  mkdir(folder.c_str(), 0555);
  return access(folder.c_str(), W_OK) == 0 ? "/sys" : folder;
}

TEST(Faults, ASceneFileThatCannotBeCreatedIsReportedAndLeavesTheFileOff) {
  TempDir dir;
  mkdir(dir.File("folder").c_str(), 0755);
  std::string longPath;
  while (longPath.size() < 5000) longPath += "abcdefgh/";
  longPath += "s.pov";
  struct Row {
    std::string what, name;
  };
  std::vector<Row> rows = {{"read-only folder", ReadOnlyFolder(dir) + "/s.pov"},
                           {"folder", "folder"},
                           {"path of 5,000 characters", longPath},
                           {"missing folder", "nowhere/s.pov"},
                           {"word of 100,000 characters", std::string(100000, 'w')}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunResult run = RunSession(dir.path(), "ff\n" + row.name + "\n\no\n\nqx\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find("\nEnter Scene Filename \nError: Scene File could not be opened: "),
              std::string::npos);
    EXPECT_NE(run.screen.find("\t Scene File Status       = OFF \n"
                              "\t Scene File Name         = " +
                              row.name + " \n"),
              std::string::npos);
    EXPECT_NE(run.screen.find("\nError: Scene File has not been opened\n\n"), std::string::npos);
    std::string path = row.name[0] == '/' ? row.name : dir.File(row.name);
    struct stat info {};
    EXPECT_FALSE(stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode));
  }
}

// The include lines and the opening of the union T in scene file type `type`.
std::string SceneHead(const std::string& type) {
  if (type == "DKB")
    return kDkbIncludes + "#declare T = \n\n  object      \n\n    union        \n\n"s;
  return kPovIncludes + PovOpening("T");
}

// Fills the scene file, in `dir`/small/s.pov, with every kind of construction and with a
// form, in both scene file types; `reason` is what a failed write says. The first failed
// write stops the construction: no completion message, the error screen instead, the file
// shown as failed from then on, no more writes, and the run ends with status 1.
void ExpectAFullDiskStopsEveryConstruction(const std::string& reason, bool onTmpfs,
                                           void (*prepare)()) {
  struct Row {
    std::string what, keys;  // from the Construct menu, or from the Add menu ("a...")
  };
  std::vector<Row> rows = {
      {"flat sweep", "s\np.txt\n360\n10000000\n0\n"},
      {"smooth sweep", "s\np.txt\n360\n10000000\n1\n"},
      {"polygon around its first node", "p\nbig.txt\ny\nn\n0\ny\n"},
      {"polygon around its centre", "p\nbig.txt\nn\nn\n0\ny\n"},
      {"extrusion", "e\nbig.txt\nn\n1\n0\ny\n"},
  };
  // Nodes enough for a fan's mesh2 block, a third of its triangles' size, to pass 3 MB.
  std::string big;
  for (int i = 0; i < 300000; ++i) big += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
  // POV 3.7: the same constructions as one mesh2 block, formatted by the workers.
  for (const std::string type : {"POV", "DKB", "POV 3.7"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.what);
      TempDir dir;
      WriteFile(dir.File("p.txt"), "0 1\n1 1\n");
      WriteFile(dir.File("big.txt"), big);
      std::unique_ptr<SmallFileSystem> small;
      if (onTmpfs) {
        small = std::make_unique<SmallFileSystem>(dir.File("small"), 3 << 20);
      } else {
        mkdir(dir.File("small").c_str(), 0755);
      }
      prepare();
      std::string session = (type == "DKB" ? "pt\nq\n" : "") + "ff\nsmall/s.pov\no\nT\nu\nqc"s +
                            row.keys +
                            "\n"    // the key of the error screen
                            "q"     // back in the Construct menu
                            "as\n"  // a sphere is refused
                            "qx\n";
      std::vector<std::string> args;
      if (type == "POV 3.7") args = {"--pov", "3.7"};
      RunResult run = RunSession(dir.path(), session, args);
      EXPECT_EQ(run.status, 1);
      std::string error = "Error: Scene File could not be written: " + reason + "\n\n";
      EXPECT_NE(run.screen.find("\f" + error + "Press Enter to Return \f"), std::string::npos)
          << run.screen.substr(run.screen.size() > 2000 ? run.screen.size() - 2000 : 0);
      EXPECT_EQ(run.screen.find("Complete"), std::string::npos);
      EXPECT_NE(run.screen.find("Construct Objects"), std::string::npos);
      EXPECT_NE(run.screen.find("\t Scene File Status       = ERROR \n"), std::string::npos);
      // The sphere form refuses at once, under its heading.
      EXPECT_NE(run.screen.find("║\n╚" + Bar(56) + "╝\n\n" + error + "Press Enter to Return \f"),
                std::string::npos);
      EXPECT_EQ(run.screen.find("Enter Sphere Origin"), std::string::npos);
      EXPECT_EQ(run.errors, error.substr(0, error.size() - 1));
      std::string scene = ReadFile(dir.File("small/s.pov"));
      if (type == "POV 3.7") {
        EXPECT_NE(scene.find("\tmesh2 {\n"), std::string::npos);
      } else {
        EXPECT_EQ(scene.substr(0, SceneHead(type).size()), SceneHead(type));
      }
      EXPECT_LE(scene.size(), 3u << 20);
      EXPECT_GT(scene.size(), 1u << 20);
    }
  }
}

TEST(Faults, AFullDiskOnA3MbTmpfsStopsTheConstructionAtOnce) {
  TempDir probe;
  SmallFileSystem small(probe.File("small"), 3 << 20);
  if (!small.Mounted()) GTEST_SKIP() << "only root mounts a tmpfs; the file size limit test runs";
  ExpectAFullDiskStopsEveryConstruction("No space left on device", true, [] {});
}

TEST(Faults, AFullDiskByAFileSizeLimitStopsTheConstructionAtOnce) {
  // The limit, inherited by the program, makes a write past 3 MB fail as a full disk does;
  // SIGXFSZ ignored, the write says so instead of ending the run.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_IGN);
  ExpectAFullDiskStopsEveryConstruction("File too large", false, [] {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 3 << 20;
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  setrlimit(RLIMIT_FSIZE, &saved);
}

TEST(Faults, AFullDiskEndsAHugeMesh2AtOnce) {
  TempDir dir;
  WriteFile(dir.File("p.txt"), "0 1\n1 2\n");
  // The program, started under a file size limit of 3 MB, meets it as a full disk.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 3 << 20;
  setrlimit(RLIMIT_FSIZE, &limit);
  PtySession pty(dir.path(), PtyOptions{.args = {"--pov", "3.7"}});
  setrlimit(RLIMIT_FSIZE, &saved);
  StartAHugeSmoothSweep(pty, "s.pov");
  EXPECT_TRUE(pty.WaitFor("Error: Scene File could not be written: File too large", 1.5));
  pty.Send("\rqqx");
  EXPECT_EQ(pty.Wait(), 1);
  EXPECT_TRUE(TerminalRestored(pty));
}

TEST(Faults, AFullDiskStopsAFormBeforeItsEnd) {
  struct Row {
    std::string form, keys, lastPrompt;
  };
  std::vector<Row> rows = {{"sphere", "as\n1 2 3\n4\n", "Enter Sphere Radius "},
                           {"cube", "ac\n0 0 0\n1 1 1\n0 0 0\n", "Enter Rotation ( x y z ) "}};
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.form);
      TempDir dir;
      RunResult run =
          RunSession(dir.path(), (type == "DKB" ? "pt\nq\n" : "") + "ff\n/dev/full\no\nT\nu\nq"s +
                                     row.keys + "\nqx\n");
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(
          run.screen.find(row.lastPrompt + "\fError: Scene File could not be written: "
                                           "No space left on device\n\nPress Enter to Return \f"),
          std::string::npos)
          << run.screen;
      EXPECT_EQ(run.screen.find("Press Enter to Return: "), std::string::npos);
      EXPECT_NE(run.screen.find("\t Scene File Status       = ERROR \n"), std::string::npos);
    }
  }
}

TEST(Faults, OnATerminalAFullDiskIsShownAtTheFirstWriteAndTheRunEndsWithStatus1) {
  for (const std::string type : {"POV", "DKB"}) {
    SCOPED_TRACE(type);
    TempDir dir;
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.WaitFor("NONE (union)"));
    if (type == "DKB") pty.Send("ptq");
    pty.Send("ff");
    ASSERT_TRUE(pty.WaitFor("Enter Scene Filename "));
    pty.Send("/dev/full\r");  // the include lines go out before the File menu reads its key
    EXPECT_TRUE(
        pty.WaitFor("Error: Scene File could not be written: No space left on device\r\n"
                    "\r\nPress Enter to Return "));
    pty.Send("\r");
    EXPECT_TRUE(pty.WaitFor("Scene File Status       = ERROR"));
    pty.Send("qx");
    EXPECT_EQ(pty.Wait(), 1);
    // At exit the reason stands on a line of its own, not behind the menu's last line.
    EXPECT_TRUE(
        pty.WaitFor("\r\nError: Scene File could not be written: No space left on device\r\n"));
    EXPECT_TRUE(TerminalRestored(pty));
  }
}

TEST(Faults, CoordinateFilesOfEveryShape) {
  const std::string zero = "0.000000 0.000000 0.000000";
  const std::string megabyte(1 << 20, '7');
  struct Row {
    std::string what;
    std::string coords;
    std::string body;  // what the polygon around the file's first node adds
    bool tooFew = false;
  };
  std::vector<Row> rows = {
      {"empty", "", "", true},
      {"only comments", "/* a */\n/* b", "/* a */\n/* b", true},
      {"NUL bytes and invalid UTF-8", "0 0\n1\0 7\n\xff\xfe 1 1\n/*\0\xc3\x28*/\n\x80\x81\n"s,
       FlatTri(zero, "1.000000 0.000000 0.000000", "0.000000 1.000000 0.000000") +
           "/*\0\xc3\x28*/\n"s + FlatTri(zero, "0.000000 1.000000 0.000000", zero)},
      {"a data line of 1 MB", "0 0\n1 2 " + megabyte + "\n3 4\n",
       FlatTri(zero, "1.000000 2.000000 0.000000", "3.000000 4.000000 0.000000")},
      {"a comment line of 1 MB", "0 0\n/*" + megabyte + "\n1 2\n3 4\n",
       "/*" + megabyte + "\n" +
           FlatTri(zero, "1.000000 2.000000 0.000000", "3.000000 4.000000 0.000000")},
      {"nan, inf, -0 and 1e-400", "0 0\n1 nan\ninf -0\n-0 1e-400\n",
       FlatTri(zero, "1.000000 0.000000 0.000000", "0.000000 -0.000000 0.000000") +
           FlatTri(zero, "0.000000 -0.000000 0.000000", "-0.000000 0.000000 0.000000")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    WriteFile(dir.File("c.txt"), row.coords);
    RunResult run = RunSession(dir.path(), kOpenT + std::string("cp\nc.txt\ny\nn\n0\nn\n\nqx\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(row.body));
    EXPECT_EQ(run.screen.find(kTooFew) != std::string::npos, row.tooFew);
  }
}

// A construction whose coordinate file holds, on line `badLine`, a number the renderer cannot
// read (or the numbers of a coordinate it cannot read).
struct StoppingFile {
  std::string what, keys;  // keys from the Construct menu up to the first line read
  std::string coords;
  int badLine;  // the line of the number that stops it
  std::string bad;
  // Unless empty, all the construction writes ("none" for nothing), as no statement
  // comes before the bad line; otherwise it writes what the lines before it give.
  std::string onlyText = "";
};

// Opens s.pov in `type` ("POV" or "DKB"), starts the union T and goes to the Construct menu.
std::string OpenForConstruction(const std::string& type) {
  return (type == "DKB" ? "pt\nq\n" : "") + std::string(kOpenT) + "c";
}

// Runs the construction of `row` in a `type` scene file: it stops with `message` (behind the
// line number) after the statements the lines before the bad one give, and no more.
void ExpectStopsAfterWholeStatements(const std::string& type, const StoppingFile& row,
                                     const std::string& message) {
  std::string open = OpenForConstruction(type);
  // What the same construction writes from the lines before the bad one.
  TempDir cut;
  std::string before = row.coords;
  size_t at = 0;
  for (int i = 1; i < row.badLine; ++i) at = before.find('\n', at) + 1;
  before.resize(at);
  WriteFile(cut.File("c.txt"), before);
  RunSession(cut.path(), open + row.keys + "\nqx\n");
  std::string expected = ReadFile(cut.File("s.pov"));
  if (!row.onlyText.empty()) {
    RunSession(cut.path(), open + "qx\n");
    expected = ReadFile(cut.File("s.pov"));
    if (row.onlyText != "none") expected.insert(SceneHead(type).size(), row.onlyText);
  }

  TempDir dir;
  WriteFile(dir.File("c.txt"), row.coords);
  RunResult run = RunSession(dir.path(), open + row.keys + "\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("\nError: Coordinate File line " + std::to_string(row.badLine) + ": " +
                            message),
            std::string::npos)
      << run.screen.substr(run.screen.size() > 1500 ? run.screen.size() - 1500 : 0);
  EXPECT_EQ(run.screen.find("Complete"), std::string::npos);
  EXPECT_EQ(run.screen.find("too few nodes"), std::string::npos);
  std::string scene = ReadFile(dir.File("s.pov"));
  EXPECT_EQ(scene.find("inf"), std::string::npos);
  EXPECT_EQ(scene.find("e+"), std::string::npos);
  EXPECT_EQ(scene, expected);
}

TEST(Faults, ACoordinateNumberBeyondADoubleStopsTheConstructionAfterWholeStatements) {
  using Row = StoppingFile;
  std::vector<Row> rows = {
      {"sweep, 1e400 (a long double, but no double)", "s\nc.txt\n360\n4\n0\n",
       "0 1\n1 1\n/* c */\n2 1e400\n3 1\n", 4, "1e400"},
      {"smooth sweep, beyond a long double", "s\nc.txt\n360\n4\n1\n", "0 1\n1 1\n2 1\n-1e5000 1\n",
       4, "-1e5000"},
      {"sweep, the first point", "s\nc.txt\n90\n2\n0\n", "/* a */\n1e400 1\n1 1\n", 2, "1e400",
       "/* a */\n"},
      {"polygon around its first node", "p\nc.txt\ny\nn\n0\nn\n",
       "0 0\n1 0\n1 1\n/* c */\n-1e400 1\n0 1\n", 5, "-1e400"},
      {"3D polygon around its first node, a z", "p\nc.txt\ny\ny\nn\n", "0 0 0\n1 0 0\n1 1 1e309\n",
       3, "1e309"},
      {"polygon around its centre", "p\nc.txt\nn\nn\n0\nn\n",
       "0 0\n1 0\n/* c */\n1 1\n0 1e400cm\r\n", 5, "1e400cm", "none"},
      {"extrusion", "e\nc.txt\nn\n1\n0\nn\n", "0 0\n1 0\n1 1e309\n0 1\n", 3, "1e309"},
      {"3D extrusion, a z", "e\nc.txt\ny\n-1\nn\n", "0 0 0\n1 0 0\n1 1 1e999\n", 3, "1e999"},
  };
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.what);
      ExpectStopsAfterWholeStatements(
          type, row, "\"" + row.bad + "\" is not a finite number\n\nPress Enter to Return\f");
    }
  }
}

// POV-Ray 1.0 and DKBTrace read number words of at most 39 characters: 1e31 is
// 9999999999999999635896294965248.000000, 38 of them, and 1e32 takes 40.
TEST(Faults, ACoordinateNumberTooLongForTheRendererStopsTheConstructionAfterWholeStatements) {
  using Row = StoppingFile;
  std::vector<Row> rows = {
      {"sweep", "s\nc.txt\n360\n4\n0\n", "0 1\n1 1\n/* c */\n2 1e32\n3 1\n", 4, "1e32"},
      {"smooth sweep, a height", "s\nc.txt\n360\n4\n1\n", "0 1\n1 1\n-1e32 1\n", 3, "-1e32"},
      {"polygon around its first node", "p\nc.txt\ny\nn\n0\nn\n",
       "0 0\n1 0\n1 1\n/* c */\n100000000000000000000000000000000 1\n0 1\n", 5,
       "100000000000000000000000000000000"},
      // 32 nines are the double 1e32.
      {"3D polygon around its first node, a z", "p\nc.txt\ny\ny\nn\n",
       "0 0 0\n1 0 0\n1 1 99999999999999999999999999999999\n", 3,
       "99999999999999999999999999999999"},
      {"polygon around its centre", "p\nc.txt\nn\nn\n0\nn\n", "0 0\n1 0\n/* c */\n1 1\n0 2e40\n", 5,
       "2e40", "none"},
      {"extrusion", "e\nc.txt\nn\n1\n0\nn\n", "0 0\n1 0\n1 -1e100\n0 1\n", 3, "-1e100"},
      {"3D extrusion, a z", "e\nc.txt\ny\n-1\nn\n", "0 0 0\n1 0 0\n1 1 1e300\n", 3, "1e300"},
  };
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.what);
      ExpectStopsAfterWholeStatements(type, row,
                                      "\"" + row.bad +
                                          "\" is too large for the renderer to read\n\n"
                                          "Press Enter to Return \f");
    }
  }
}

// Numbers each within the limit whose sum, or mean, is not.
TEST(Faults, ACoordinateWorkedOutTooLargeForTheRendererStopsTheConstruction) {
  using Row = StoppingFile;
  // The largest double below 1e32: the mean of six of them rounds up to 1e32.
  const std::string kNearly = "9.999999999999999e31";
  std::string sixNearly = "/* c */\n";
  for (int i = 0; i < 6; ++i) sixNearly += kNearly + " 1\n";
  std::vector<Row> rows = {
      {"3D extrusion, a node's z plus the offset", "e\nc.txt\ny\n9e31\nn\n",
       "0 0 1\n1 0 1\n/* c */\n1 1 9e31\n0 1 1\n", 4, ""},
      {"3D extrusion, the first node", "e\nc.txt\ny\n-9e31\nn\n", "0 0 -2e31\n1 0 1\n", 1, "",
       "none"},
      // Its first reading skips the comment lines.
      {"polygon around its centre, the mean", "p\nc.txt\nn\nn\n0\nn\n", sixNearly, 7, "", "none"},
  };
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.what);
      ExpectStopsAfterWholeStatements(type, row,
                                      "a computed coordinate is too large for the renderer to "
                                      "read\n\nPress Enter to Return \f");
    }
  }
}

TEST(Faults, ANumberOfAPlaneFileBehindItsTwoIsNotRead) {
  TempDir clean, dir;
  WriteFile(clean.File("c.txt"), "0 0\n1 0\n1 1\n");
  WriteFile(dir.File("c.txt"), "0 0 1e400\n1 0 nan\n1 1 -1e999\n");
  std::string session = kOpenT + std::string("cp\nc.txt\ny\nn\n0\ny\n\nqx\n");
  RunSession(clean.path(), session);
  RunResult run = RunSession(dir.path(), session);
  EXPECT_NE(run.screen.find("Polygon Creation Complete"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("s.pov")), ReadFile(clean.File("s.pov")));
}

TEST(Faults, AMillionLineCoordinateFileIsReadToItsEnd) {
  TempDir dir;
  std::string coords;
  for (int i = 0; i < 1000000; ++i) coords += "1 2\n";
  WriteFile(dir.File("m.txt"), coords);
  RunResult run = RunSession(dir.path(), "ff\n/dev/null\no\nT\nu\nqcp\nm.txt\ny\nn\n0\ny\n\nqx\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("\nPolygon Creation Complete - Press Enter to Return: "),
            std::string::npos);
}

TEST(Faults, TheOpenSceneFileIsRefusedAsCoordinateFile) {
  // Read while it is written, the scene file would grow without end under the construction.
  for (std::string keys : {"s\ns.pov\n", "p\n./s.pov\ny\n", "e\ns.pov\n"}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    RunResult run = RunSession(dir.path(), kOpenT + ("c" + keys) + "\nqx\n");
    EXPECT_EQ(run.status, 0);
    std::string name = keys.substr(2, keys.find('\n', 2) - 2);
    EXPECT_NE(run.screen.find("\nError Opening " + name + " \n\nPress Enter to Return"),
              std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
  }
}

TEST(Faults, ACoordinateFileThatFailsToBeReadIsReportedNotTakenForItsEnd) {
  // The kernel opens this file but refuses to read it: the first read fails with EIO.
  const std::string kUnreadable = "/proc/self/mem";
  for (std::string answers : {"s\n%s\n360\n4\n0\n", "p\n%s\ny\nn\n0\nn\n", "p\n%s\nn\nn\n0\nn\n",
                              "e\n%s\nn\n1\n0\ny\n"}) {
    answers.replace(answers.find("%s"), 2, kUnreadable);
    SCOPED_TRACE(answers);
    TempDir dir;
    RunResult run = RunSession(dir.path(), kOpenT + ("c" + answers) + "\nqx\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find("\nError: Coordinate File could not be read: Input/output error"
                              "\n\nPress Enter to Return"),
              std::string::npos);
    EXPECT_EQ(run.screen.find("Complete"), std::string::npos);
    EXPECT_EQ(run.screen.find("too few nodes"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
  }
}

// The cube form's answers, for sessions that vary them.
constexpr const char* kCubeAnswers = "0 0 0\n1 1 1\n0 0 0\n\nq";

// Every number prompt of the forms and constructions, as a session reaches it.
struct NumberPrompts {
  std::string form;
  std::string opening;               // from the start to the main menu
  std::string keys;                  // from the main menu to the first number prompt
  std::vector<std::string> numbers;  // each prompt's line
  std::string after;                 // up to the main menu
  size_t wholeNumbers = 0;           // the last prompts that take a whole number
};

std::vector<NumberPrompts> NumberPromptRows() {
  std::string noObject = "ff\ns.pov\nq";
  return {
      {"cube", kOpenT, "ac", {"0 0 0", "1 1 1", "0 0 0"}, "\nq"},
      {"sphere", kOpenT, "as", {"1 2 3", "4"}, "\nq"},
      {"x cylinder", kOpenT, "ayx", {"0", "1", "0", "0", "1", "0 0 0"}, "\nq"},
      {"y cone", kOpenT, "aoy", {"2", "0", "0", "0", "1", "0 0 0"}, "\nq"},
      {"pyramid", kOpenT, "ap", {"2", "0", "0", "0", "1", "0 0 0"}, "\nq"},
      {"triangle", kOpenT, "at", {"0 0 0", "1 0 0", "0 1 0"}, "\nq"},
      {"viewpoint", noObject, "av", {"0 0 -5", "0 0 0", "1.33"}, "\nq"},
      {"light", noObject, "al", {"1 2 3"}, "\nq"},
      {"sweep", kOpenT, "cs\np.txt\n", {"60", "2", "0"}, "\nq", 2},
      {"polygon", kOpenT, "cp\nsq.txt\ny\nn\n", {"5"}, "n\n\nq"},
      {"2D extrusion", kOpenT, "ce\nsq.txt\nn\n", {"1", "0"}, "n\nq"},
      {"3D extrusion", kOpenT, "ce\nsq.txt\ny\n", {"-1"}, "n\nq"},
  };
}

// Runs the prompts of `row` as they are and with `refused` typed before the answers of its
// first `count` prompts: each refused line gives `message` once, and the scene files are the
// same. Returns the scene file.
std::string ExpectRefusedAndAskedAgain(const NumberPrompts& row, const std::string& pick,
                                       const std::string& refused, const std::string& message,
                                       size_t count, const std::vector<std::string>& args = {}) {
  std::string scene[2];
  for (int refusing = 0; refusing < 2; ++refusing) {
    TempDir dir;
    WriteFile(dir.File("p.txt"), "0 1\n1 1\n");
    WriteFile(dir.File("sq.txt"), "0 0\n1 0\n1 1\n");
    std::string session = pick + row.opening + row.keys;
    for (size_t i = 0; i < row.numbers.size(); ++i)
      session += (refusing && i < count ? refused + "\n" : "") + row.numbers[i] + "\n";
    RunResult run = RunSession(dir.path(), session + row.after + "x\n", args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Count(run.screen, message), refusing ? count : 0u);
    scene[refusing] = ReadFile(dir.File("s.pov"));
  }
  EXPECT_EQ(scene[1], scene[0]);
  return scene[0];
}

TEST(Faults, ANonNumberAtEveryNumberPromptIsRefusedAndAskedAgain) {
  for (const NumberPrompts& row : NumberPromptRows()) {
    SCOPED_TRACE(row.form);
    std::string scene = ExpectRefusedAndAskedAgain(row, "", "x", "\nError: \"x\" is not a number\n",
                                                   row.numbers.size());
    // The statement was written.
    EXPECT_GT(scene.size(), row.opening == kOpenT ? PovScene("").size() : strlen(kPovIncludes));
  }
}

TEST(Faults, ATypedNumberThatIsNotFiniteIsRefusedAndAskedAgain) {
  for (const std::string type : {"POV", "DKB"}) {
    for (const std::string word : {"1e309", "-1e309", "inf", "-INF", "nan", "1e400"}) {
      for (const NumberPrompts& row : NumberPromptRows()) {
        if (type == "DKB" && row.form == "pyramid") continue;  // DKBTrace has none
        SCOPED_TRACE(type + ": " + row.form + ", " + word);
        std::string scene =
            ExpectRefusedAndAskedAgain(row, type == "DKB" ? "pt\nq\n" : "", word + " 7",
                                       "\nError: \"" + word + "\" is not a finite number\n",
                                       row.numbers.size() - row.wholeNumbers);
        EXPECT_EQ(scene.find("inf"), std::string::npos);
        EXPECT_EQ(scene.find("nan"), std::string::npos);
      }
    }
  }
}

// The command line of a run that writes POV-Ray 3.7's language.
const std::vector<std::string> kPov37 = {"--pov", "3.7"};

// The scene file languages: the keys that choose one before the file is opened, the command
// line, and the longest number word its renderer reads.
struct SceneLanguage {
  std::string name, pick;
  std::vector<std::string> args;
  size_t longestNumber;
};
const SceneLanguage kLanguages[] = {
    {"POV", "", {}, 39}, {"DKB", "pt\nq\n", {}, 39}, {"POV 3.7", "", kPov37, 255}};

// The longest run of digits and points in `text`: a number word as the renderers read it,
// without its sign.
size_t LongestNumberWord(const std::string& text) {
  size_t longest = 0, run = 0;
  for (char c : text) {
    run = (std::isdigit(static_cast<unsigned char>(c)) || c == '.') ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(Faults, ATypedNumberTooLongForTheRendererIsRefusedAndAskedAgain) {
  // 32 nines are the double 1e32, whose six-decimal text has 40 characters.
  const std::vector<std::string> kTooLongFor10 = {"1e32", "-1e32",
                                                  "99999999999999999999999999999999"};
  for (const SceneLanguage& lang : kLanguages) {
    std::vector<std::string> words =
        lang.name == "POV 3.7" ? std::vector<std::string>{"2e248", "-9.99e300"} : kTooLongFor10;
    for (const std::string& word : words) {
      for (const NumberPrompts& row : NumberPromptRows()) {
        if (lang.name == "DKB" && row.form == "pyramid") continue;  // DKBTrace has none
        SCOPED_TRACE(lang.name + ": " + row.form + ", " + word);
        std::string scene = ExpectRefusedAndAskedAgain(
            row, lang.pick, word + " 7",
            "\nError: \"" + word + "\" is too large for the renderer to read\n",
            row.numbers.size() - row.wholeNumbers, lang.args);
        EXPECT_LE(LongestNumberWord(scene), lang.longestNumber);
      }
    }
  }
}

// The numbers just below the limit are written, in words the renderer still reads.
TEST(Faults, TheLongestNumbersTheRendererReadsAreTaken) {
  struct Row {
    std::string lang, typed;
  };
  const std::vector<Row> rows = {
      {"POV", "-9.999999999999999e31"},
      {"DKB", "9.999999999999999e31"},
      {"POV", "1e31"},
      {"POV 3.7", "-9.999999999999999e247"},
      {"POV 3.7", "1e32"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lang + ": " + row.typed);
    const SceneLanguage& lang = *std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                              [&](const auto& l) { return l.name == row.lang; });
    TempDir dir;
    RunResult run = RunSession(
        dir.path(), lang.pick + kOpenT + "as\n" + row.typed + " 0 0\n1\n\nqx\n", lang.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find("Error"), std::string::npos);
    char text[400];
    std::snprintf(text, sizeof text, "%f", std::strtod(row.typed.c_str(), nullptr));
    std::string scene = ReadFile(dir.File("s.pov"));
    EXPECT_NE(scene.find(text), std::string::npos) << scene;
    EXPECT_LE(LongestNumberWord(scene), lang.longestNumber);
    if (lang.name == "DKB") {
      EXPECT_EQ(CheckDkbScene(scene), "");
    }
  }
}

// A POV-Ray 3.7 file takes longer numbers, up to 255 characters of six-decimal text; a mesh2
// block's points are written in double precision.
TEST(Faults, InAPov37FileTheLimitIsPovRay37s) {
  struct Row {
    std::string what, keys, coords;
    std::string message;  // the stop's message behind "Error: ", or "" for none
  };
  const std::string kTooLarge =
      "\" is too large for the renderer to read\n\nPress Enter to Return \f";
  const std::string kComputed =
      "a computed coordinate is too large for the renderer to read\n\nPress Enter to Return \f";
  const std::vector<Row> rows = {
      {"polygon, 1e247 taken", "p\nc.txt\ny\nn\n0\nn\n", "0 0\n1e247 0\n1 1\n", ""},
      {"polygon, 1e248 refused", "p\nc.txt\ny\nn\n0\nn\n", "0 0\n1 0\n1e248 1\n",
       "Coordinate File line 3: \"1e248" + kTooLarge},
      // 249 digits: too long, in a line of digits and blanks that begins right behind the
      // first 128 bytes, so that every run of 128 bytes holds a line end.
      {"polygon, a plain number of 249 digits", "p\nc.txt\ny\nn\n0\nn\n",
       "0 0\n1 0" + std::string(121, ' ') + "\n1" + std::string(248, '0') + " 1\n",
       "Coordinate File line 3: \"1" + std::string(248, '0') + kTooLarge},
      {"sweep, a height", "s\nc.txt\n360\n4\n1\n", "0 1\n1 1\n-2e250 1\n",
       "Coordinate File line 3: \"-2e250" + kTooLarge},
      {"3D extrusion, a node's z plus the offset", "e\nc.txt\ny\n9e247\nn\n",
       "0 0 1\n1 0 1\n1 1 9e247\n", "Coordinate File line 3: " + kComputed},
      // Within the limit as a long double, but the double nearest it is 1e248.
      {"sweep, a height rounded to a double", "s\nc.txt\n360\n4\n1\n",
       "0 1\n9.9999999999999999999e247 1\n", "Coordinate File line 2: " + kComputed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    WriteFile(dir.File("c.txt"), row.coords);
    RunResult run = RunSession(dir.path(), kOpenT + ("c" + row.keys) + "\nqx\n", kPov37);
    EXPECT_EQ(run.status, 0);
    std::string scene = ReadFile(dir.File("s.pov"));
    if (row.message.empty()) {
      EXPECT_EQ(run.screen.find("Error"), std::string::npos) << run.screen;
      EXPECT_NE(scene.find("mesh2"), std::string::npos);
    } else {
      EXPECT_NE(run.screen.find("\nError: " + row.message), std::string::npos) << run.screen;
      EXPECT_EQ(scene.find("mesh2"), std::string::npos) << scene;
    }
    EXPECT_LE(LongestNumberWord(scene), 255u);
  }
}

// Sums and normals of numbers at the ends of a double's range: refused where they come in, no
// infinity or nan reaches a file; and at the ends of the renderer's range, all is written.
TEST(Faults, NoInfinityOrNanReachesASceneFile) {
  struct Row {
    std::string what, keys, coords;
    bool refused;  // the construction stops on a number of its file or is asked again
  };
  const std::vector<Row> rows = {
      {"polygon around its centre", "p\nc.txt\nn\nn\n0\nn\n", "1.7e308 0\n1.7e308 1\n", true},
      {"smooth sweep of heights 1e308 and -1e308", "s\nc.txt\n360\n4\n1\n", "1e308 1\n-1e308 1\n",
       true},
      {"3D extrusion, a z", "e\nc.txt\ny\n-1\nn\n", "0 0 1.7e308\n1 0 1.7e308\n", true},
      {"3D extrusion, the offset typed", "e\nc.txt\ny\n1.7e308\n-1\nn\n", "0 0 1\n1 0 1\n", true},
      {"smooth sweep at the 1.0 limit", "s\nc.txt\n360\n4\n1\n", "9e31 9e31\n-9e31 9e31\n0 9e31\n",
       false},
      {"polygon around its centre at the 1.0 limit", "p\nc.txt\nn\ny\nn\n",
       "9e31 -9e31 9e31\n9e31 9e31 -9e31\n-9e31 9e31 9e31\n", false},
  };
  for (const SceneLanguage& lang : kLanguages) {
    for (const Row& row : rows) {
      SCOPED_TRACE(lang.name + ": " + row.what);
      TempDir dir;
      WriteFile(dir.File("c.txt"), row.coords);
      RunResult run =
          RunSession(dir.path(), lang.pick + kOpenT + ("c" + row.keys) + "\nqx\n", lang.args);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.screen.find("too large for the renderer") != std::string::npos, row.refused)
          << run.screen;
      std::string scene = ReadFile(dir.File("s.pov"));
      if (!row.refused) {
        EXPECT_GT(Count(scene, "riangle") + Count(scene, "mesh2"), 0u);  // DKB: Smooth_Triangle
      }
      EXPECT_EQ(scene.find("inf"), std::string::npos) << scene;
      EXPECT_EQ(scene.find("nan"), std::string::npos) << scene;
      EXPECT_LE(LongestNumberWord(scene), lang.longestNumber);
    }
  }
}

TEST(Faults, OddWordsAtANumberPromptAreRefusedWhole) {
  TempDir clean;
  RunSession(clean.path(), kOpenT + ("ac" + std::string(kCubeAnswers)) + "x\n");
  std::string cube = ReadFile(clean.File("s.pov"));
  struct Row {
    std::string what, line;
  };
  std::vector<Row> rows = {{"word of 100,000 characters", std::string(100000, '5') + "x"},
                           {"NUL byte", "1\0 2 3"s},
                           {"control characters", "\x1b[2J\x01\x7f 1 2"},
                           {"invalid UTF-8", "\xff\xfe\xc3\x28"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    RunResult run =
        RunSession(dir.path(), kOpenT + ("ac" + row.line + "\n") + kCubeAnswers + "x\n");
    EXPECT_EQ(run.status, 0);
    std::string word = row.line.substr(0, row.line.find(' '));
    EXPECT_NE(run.screen.find("\nError: \"" + word + "\" is not a number\n"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("s.pov")), cube);
  }
}

TEST(Faults, TenValuesOnOneLineFillThePromptsInTurnAndTheRestStaysPending) {
  TempDir clean, dir;
  RunSession(clean.path(), kOpenT + ("ac" + std::string(kCubeAnswers)) + "x\n");
  // 0 0 0, 1 1 1 and 0 0 0 fill the three prompts; the blank behind them is the key that
  // ends the form, and the menu takes the 9.
  RunResult run = RunSession(dir.path(), kOpenT + std::string("ac0 0 0 1 1 1 0 0 0 9\nqx\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.File("s.pov")), ReadFile(clean.File("s.pov")));
}

TEST(Faults, AnObjectNameTheSceneFileCannotDeclareIsRefusedAndAskedAgain) {
  const std::string kNoIdentifier =
      "it is no identifier (a letter first, then letters, digits and underscores)";
  struct Row {
    std::string name;
    std::string pov, dkb;  // why it is refused in each type; "" when it is taken
  };
  std::vector<Row> rows = {
      {"sphere", "it is a keyword of POV-Ray", "it is a keyword of DKBTrace"},
      {"union", "it is a keyword of POV-Ray", "it is a keyword of DKBTrace"},
      {"SPHERE", "", "it is a keyword of DKBTrace"},  // DKB keywords in any case
      {"End_Part", "", "it is a keyword of DKBTrace"},
      {"clock", "it is a keyword of POV-Ray", ""},
      {"x", "it is a keyword of POV-Ray", ""},
      {"Cube", "the include files declare it", "the include files declare it"},
      {"White", "the include files declare it", "the include files declare it"},
      {"Disk_X", "the include files declare it", ""},
      {"X_Disk", "", "the include files declare it"},
      // Reserved by DKBTrace 2.12, not by POV-Ray; and the other way round.
      {"Polygon", "", "it is a keyword of DKBTrace"},
      {"PhongSize", "", "it is a keyword of DKBTrace"},
      {"concentration", "", "it is a keyword of DKBTrace"},
      {"height_field", "it is a keyword of POV-Ray", ""},
      {"Box", "", ""},
      {"blob", "it is a keyword of POV-Ray", ""},
      {"2nd-part", kNoIdentifier, kNoIdentifier},
      {"my.part", kNoIdentifier, kNoIdentifier},
      {"_part", kNoIdentifier, kNoIdentifier},
      {"a\0b"s, kNoIdentifier, kNoIdentifier},
      {"\x01\x1b[2J\x7f", kNoIdentifier, kNoIdentifier},
      {"\xff\xfe", kNoIdentifier, kNoIdentifier},
      {std::string(80, 'N'), "it is longer than 79 characters", "it is longer than 79 characters"},
      {std::string(100000, 'N'), "it is longer than 79 characters",
       "it is longer than 79 characters"},
      {std::string(79, 'N'), "", ""},
      {"Part_2b", "", ""},
  };
  for (const std::string type : {"POV", "DKB"}) {
    std::string pick = type == "DKB" ? "pt\nq\n" : "";
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.name.substr(0, 12));
      const std::string& why = type == "DKB" ? row.dkb : row.pov;
      TempDir dir, clean;
      // A refused name is asked again: the rest of its line goes with it.
      std::string answer = row.name + (why.empty() ? "" : " more\nGood");
      RunResult run = RunSession(dir.path(), pick + "ff\ns.pov\no\n" + answer + "\nu\nqx\n");
      EXPECT_EQ(run.status, 0);
      std::string taken = why.empty() ? row.name : "Good";
      RunSession(clean.path(), pick + "ff\ns.pov\no\n" + taken + "\nu\nqx\n");
      EXPECT_EQ(ReadFile(dir.File("s.pov")), ReadFile(clean.File("s.pov")));
      EXPECT_NE(ReadFile(dir.File("s.pov")).find("#declare " + taken + " = "), std::string::npos);
      std::string refusal = "\nError: \"" + row.name + "\" cannot name an object: " + why + "\n";
      if (why.empty()) {
        EXPECT_EQ(run.screen.find("cannot name an object"), std::string::npos);
      } else {
        EXPECT_NE(run.screen.find("\nEnter Object Name " + refusal + "\nEnter Object Name \n"),
                  std::string::npos);
      }
    }
  }
}

// The program on a terminal with s.pov open, the union T started and the Construct menu
// shown; the scene file is named `scene`.
void StartInConstructMenu(PtySession& pty, const std::string& scene) {
  ASSERT_TRUE(pty.OpenSceneWithObject(scene, "T"));
  pty.Send("qc");
  ASSERT_TRUE(pty.WaitFor("Construct Objects"));
}

TEST(Faults, ASignalEndsTheRunWhileTheSceneFileIsAPipeNobodyReads) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
    PtySession pty(dir.path());
    ASSERT_TRUE(pty.OpenSceneNamePrompt());
    pty.Send("pipe\r");  // opening a pipe for writing waits for a reader
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pty.Signal(sig);
    EXPECT_EQ(pty.Wait(), 128 + sig);
    EXPECT_TRUE(TerminalRestored(pty));
  }
}

TEST(Faults, ASignalEndsTheRunWhileAWriteToAFullPipeWaits) {
  TempDir dir;
  std::string pipe = dir.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // opened, never read
  ASSERT_GE(reader, 0);
  WriteFile(dir.File("p.txt"), "0 1\n1 1\n");
  PtySession pty(dir.path());
  StartInConstructMenu(pty, "pipe");
  pty.Send("s");
  ASSERT_TRUE(pty.WaitFor("Enter Coordinate File Name "));
  pty.Send("p.txt\r360\r100000\r0\r");  // megabytes of triangles for a pipe of 64 kB
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pty.Signal(SIGTERM);
  EXPECT_EQ(pty.Wait(), 143);
  EXPECT_TRUE(pty.WaitFor("Error: Scene File could not be written: "));
  EXPECT_TRUE(TerminalRestored(pty));
  close(reader);
}

TEST(Faults, ASignalEndsTheRunWhileACoordinateFileIsAPipeWithNoWriter) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
  PtySession pty(dir.path());
  StartInConstructMenu(pty, "s.pov");
  pty.Send("e");
  ASSERT_TRUE(pty.WaitFor("Enter Coordinate File Name "));
  pty.Send("pipe\r");  // opening a pipe for reading waits for a writer
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pty.Signal(SIGINT);
  EXPECT_EQ(pty.Wait(), 128 + SIGINT);
  EXPECT_TRUE(TerminalRestored(pty));
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
}

TEST(Faults, EscapeOrCtrlGLeavesAConstructionWhileItsCoordinateFileIsAPipeWithNoWriter) {
  for (const std::string key : {"\x1b", "\x07"}) {
    SCOPED_TRACE(key == "\x1b" ? "Escape" : "Ctrl-G");
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
    WriteFile(dir.File("p.txt"), "0 1\n1 1\n");
    PtySession pty(dir.path());
    StartInConstructMenu(pty, "s.pov");
    for (char construction : {'e', 's', 'p'}) {
      SCOPED_TRACE(construction);
      pty.Send(std::string(1, construction));
      ASSERT_TRUE(pty.WaitFor("Enter Coordinate File Name "));
      pty.Send("pipe\r");  // opening a pipe for reading waits for a writer
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      pty.Send(key);
      ASSERT_TRUE(pty.WaitFor("Construct Objects", 2)) << pty.Screen().substr(pty.Seen());
    }
    // The menu takes its keys as before: a sweep of a file that opens.
    pty.Send("s");
    ASSERT_TRUE(pty.WaitFor("Enter Coordinate File Name "));
    pty.Send("p.txt\r360\r4\r0\r");
    ASSERT_TRUE(pty.WaitFor("Press Enter to Return"));
    pty.Send("\rqqx");
    EXPECT_EQ(pty.Wait(), 0);
    EXPECT_TRUE(TerminalRestored(pty));
    EXPECT_NE(ReadFile(dir.File("s.pov")).find("triangle"), std::string::npos);
  }
}

TEST(Faults, ARunCutShortSaysWhichSceneFileItFinished) {
  struct Row {
    std::string what;
    int sig;           // 0: the end of input
    std::string keys;  // from the File menu, with s.pov open and T started
  };
  // A terminal ends its input only on a line being typed: in a menu, Ctrl-D is a key.
  std::vector<Row> rows = {{"SIGTERM in a menu", SIGTERM, ""},
                           {"SIGINT at a prompt", SIGINT, "qac"},
                           {"SIGHUP with the object ended", SIGHUP, "o"},
                           {"end of input at a prompt", 0, "qas1 2"}};
  for (const std::string type : {"POV", "DKB"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(type + ": " + row.what);
      TempDir dir;
      PtySession pty(dir.path());
      if (type == "DKB") {
        ASSERT_TRUE(pty.WaitFor("NONE (union)"));
        pty.Send("ptq");
        ASSERT_TRUE(pty.WaitFor("= DKB"));
      }
      ASSERT_TRUE(pty.OpenSceneWithObject("s.pov", "T"));
      pty.Send(row.keys);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (row.sig != 0) {
        pty.Signal(row.sig);
      } else {
        pty.Send("\r\x04");
      }
      EXPECT_EQ(pty.Wait(), row.sig == 0 ? 0 : 128 + row.sig);
      std::string cause = row.sig == SIGTERM  ? "SIGTERM"
                          : row.sig == SIGINT ? "SIGINT"
                          : row.sig == SIGHUP ? "SIGHUP"
                                              : "end of input";
      // On a line of its own, though the screen's last line has no line end.
      EXPECT_NE(pty.Screen().find("\r\nondrel: s.pov finished after " + cause + "\r\n"),
                std::string::npos)
          << pty.Screen().substr(pty.Screen().size() > 300 ? pty.Screen().size() - 300 : 0);
      std::string scene = ReadFile(dir.File("s.pov"));
      EXPECT_EQ(scene.substr(0, SceneHead(type).size()), SceneHead(type));
      EXPECT_NE(scene.find("composite"), std::string::npos);
      EXPECT_TRUE(TerminalRestored(pty));
    }
  }
}

TEST(Faults, ARunCutShortWithNoSceneFileOpenSaysNothingOfOne) {
  for (const std::string session : {"", "ff s.pov\nf", "ff s.pov\nfq", "a"}) {
    SCOPED_TRACE(session);
    TempDir dir;
    RunResult run = RunSession(dir.path(), session);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
  TempDir dir;
  RunResult run = RunSession(dir.path(), "ff s.pov\noT u\nqas 1 2 3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "ondrel: s.pov finished after end of input\n");
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
}

TEST(Faults, RunningOutOfMemoryOnAnEndlessWordStillFinishesTheSceneFile) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  TempDir dir;
  int input[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, input), 0);
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{256 << 20, 256 << 20};
    setrlimit(RLIMIT_AS, &limit);
    int err = open(dir.File("errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_WRONLY);
    if (chdir(dir.path().c_str()) != 0 || err < 0 || null < 0) _exit(126);
    dup2(input[1], 0);
    dup2(null, 1);
    dup2(err, 2);
    close(input[0]);
    execl(ONDREL_BIN, "ondrel", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[1]);
  // The coordinate file's name never ends: NUL bytes are no blanks.
  std::string session = kOpenT + std::string("cs\n");
  send(input[0], session.data(), session.size(), MSG_NOSIGNAL);
  std::string zeros(1 << 16, '\0');
  while (send(input[0], zeros.data(), zeros.size(), MSG_NOSIGNAL) > 0) {
  }
  close(input[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadFile(dir.File("errors")), "Error: Out of memory\n");
  EXPECT_EQ(ReadFile(dir.File("s.pov")), PovScene(""));
#endif
}

TEST(Faults, KeysAreReadAtOnceAgainAfterTheProgramWasStoppedAndContinued) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.WaitFor("NONE (union)"));
  unsigned keyMode = pty.LocalFlags();
  ASSERT_EQ(keyMode & (ICANON | ECHO), 0u);
  pty.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The shell takes the terminal back in its own mode, then the user continues the program.
  pty.SetLocalFlags(keyMode | ICANON | ECHO);
  pty.Signal(SIGCONT);
  for (int i = 0; i < 500 && (pty.LocalFlags() & (ICANON | ECHO)) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), 0u);
  pty.Send("f");  // no Enter
  EXPECT_TRUE(pty.WaitFor("File Operations"));
  pty.Send("qx");
  EXPECT_EQ(pty.Wait(), 0);
  EXPECT_TRUE(TerminalRestored(pty));
}

// The pipe `path` opened for writing once the program opens it for reading; -1 after ten
// seconds without a reader, or at once for an empty `path`.
int OpenForWriting(const std::string& path) {
  int fd = -1;
  for (int tries = 0; tries < 1000 && fd < 0 && !path.empty(); ++tries) {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO while nobody reads
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Writes `text` into the pipe `path` from a thread of its own, once the program opens it for
// reading; it gives up after ten seconds without a reader. Joined when it goes.
class PipeFeeder {
 public:
  PipeFeeder(const std::string& path, const std::string& text)
      : thread_([path, text] {
          int fd = OpenForWriting(path);
          if (fd < 0) return;
          EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
          close(fd);
        }) {}
  ~PipeFeeder() { Join(); }
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// A mesh2 block reads its coordinate file more than once, and so does the fan around its
// centre in a 1.0 file: from a pipe, whose text can be read only once, each construction still
// writes what it writes from a regular file.
TEST(Faults, AConstructionFromACoordinateFileThatIsAPipeWritesWhatARegularFileWrites) {
  struct Row {
    std::string what, key, coords, answers;
    std::vector<std::string> args;
  };
  const std::string square = "/* a square */\n0 0\n2 0\n2 1.5\n0 1.5\n";
  const std::vector<std::string> pov37 = {"--pov", "3.7"};
  const Row rows[] = {
      {"a smooth sweep, 3.7", "s", "0 0\n1 2\n/* top */\n2 2.5\n3 0\n", "360\n8\n1\n\n", pov37},
      {"a fan around the first node, 3.7", "p", square, "y\nn\n5\ny\n\n", pov37},
      {"a fan around the centre, 3.7", "p", square, "n\nn\n5\ny\n\n", pov37},
      {"a 3D extrusion, 3.7", "e", "0 0 1\n2 0 1\n/* far */\n2 1 2\n", "y\n-2\ny\n", pov37},
      {"a fan around the centre, 1.0", "p", square, "n\nn\n5\ny\n\n", {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto session = [&](const std::string& coords) {
      return std::string(kOpenT) + "c" + row.key + "\n" + coords + "\n" + row.answers + "qx\n";
    };
    TempDir regular;
    WriteFile(regular.File("c.txt"), row.coords);
    ASSERT_EQ(RunSession(regular.path(), session("c.txt"), row.args).status, 0);
    const std::string expected = ReadFile(regular.File("s.pov"));
    ASSERT_NE(expected.find(row.args.empty() ? "triangle" : "mesh2"), std::string::npos);

    TempDir dir;
    const std::string pipe = dir.File("c.txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    PipeFeeder feeder(pipe, row.coords);
    RunResult run = RunSession(dir.path(), session("c.txt"), row.args);
    feeder.Join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find("Error"), std::string::npos) << run.screen;
    EXPECT_EQ(ReadFile(dir.File("s.pov")), expected);
  }
}

// On a terminal the construction first counts the lines of its coordinate file for the size
// of its work. A pipe's lines cannot be counted without taking them from the construction:
// its work is not sized, and every node still reaches the scene file.
TEST(Faults, OnATerminalACoordinateFileThatIsAPipeKeepsItsNodes) {
  TempDir dir;
  const std::string pipe = dir.File("c.txt");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  PipeFeeder feeder(pipe, "0 0\n2 0\n2 1.5\n0 1.5\n");
  PtySession pty(dir.path());
  StartInConstructMenu(pty, "s.pov");
  pty.Send("p");
  ASSERT_TRUE(pty.WaitFor("Enter Coordinate File Name "));
  // A fan around the first node, 2D, closed.
  pty.Send("c.txt\ry\rn\r5\ry\r");
  feeder.Join();
  EXPECT_TRUE(pty.WaitFor("Polygon Creation Complete - Press Enter to Return"))
      << pty.Screen().substr(pty.Screen().size() > 600 ? pty.Screen().size() - 600 : 0);
  EXPECT_EQ(pty.Screen().find("Error"), std::string::npos);
  pty.Send("\rqx");
  EXPECT_EQ(pty.Wait(), 0);
  // Three outline nodes around the first, closed: three triangles.
  const std::string scene = ReadFile(dir.File("s.pov"));
  EXPECT_EQ(Count(scene, "triangle"), 3u) << scene;
}

// Writes data lines into the pipe `path` without end, a little at a time, until its reader
// has gone; nothing for an empty `path`.
class EndlessFeeder {
 public:
  explicit EndlessFeeder(const std::string& path)
      : thread_([path] {
          sigset_t pipeSignal;
          sigemptyset(&pipeSignal);
          sigaddset(&pipeSignal, SIGPIPE);
          pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a reader gone is EPIPE
          int fd = OpenForWriting(path);
          if (fd < 0) return;
          std::string lines;
          for (int i = 0; i < 4096; ++i) lines += "0 1\n";
          while (write(fd, lines.data(), lines.size()) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          close(fd);
        }) {}
  ~EndlessFeeder() { thread_.join(); }
  EndlessFeeder(const EndlessFeeder&) = delete;
  EndlessFeeder& operator=(const EndlessFeeder&) = delete;

 private:
  std::thread thread_;
};

// Whether the process `pid` holds a file open under the folder `dir` (one it has deleted
// included, as /proc names it).
bool HoldsFileUnder(pid_t pid, const std::string& dir) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    char target[4096];
    ssize_t n = readlink(entry.path().c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(dir + "/", 0) == 0) return true;
  }
  return false;
}

bool WaitUntilHeldUnder(pid_t pid, const std::string& dir, bool held, double seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (HoldsFileUnder(pid, dir) != held) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A mesh2 block copies a coordinate file that is a pipe before it reads it: the copy goes
// under TMPDIR, and a pipe without end is stopped there as a form is, by Escape or Ctrl-G
// (back in the menu, nothing written) or by a signal (the scene file finished).
TEST(Faults, AnEndlessCoordinatePipeIsCopiedUnderTmpdirAndStoppedByAKeyOrASignal) {
  struct Row {
    std::string what, key;
    int sig;
    std::string coords;  // the pipe c.txt, or a device that never waits
  };
  const Row rows[] = {{"Escape, a pipe", "\x1b", 0, "c.txt"},
                      {"Ctrl-G, a pipe", "\x07", 0, "c.txt"},
                      {"Escape, /dev/zero", "\x1b", 0, "/dev/zero"},
                      {"SIGTERM, /dev/zero", "", SIGTERM, "/dev/zero"},
                      {"SIGINT, /dev/zero", "", SIGINT, "/dev/zero"},
                      {"SIGHUP, a pipe", "", SIGHUP, "c.txt"}};
  TempDir plain;
  RunSession(plain.path(), std::string(kOpenT) + "c\n", {"--pov", "3.7"});
  const std::string expected = ReadFile(plain.File("s.pov"));
  ASSERT_NE(expected.find("#version 3.7;"), std::string::npos);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string spool = dir.File("spool");
    ASSERT_EQ(mkdir(spool.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("c.txt").c_str(), 0644), 0);
    // Ends once the program has let go of the pipe (or at once, for /dev/zero).
    EndlessFeeder feeder(row.coords == "c.txt" ? dir.File("c.txt") : "");
    PtySession pty(dir.path(), {.args = {"--pov", "3.7"}, .env = {"TMPDIR=" + spool}});
    StartInConstructMenu(pty, "s.pov");
    pty.Send("s");
    ASSERT_TRUE(pty.WaitFor("Enter Coordinate File Name "));
    pty.Send(row.coords + "\r360\r8\r1\r");
    ASSERT_TRUE(WaitUntilHeldUnder(pty.Pid(), spool, true)) << "no copy under TMPDIR";
    if (row.sig != 0) {
      pty.Signal(row.sig);
      EXPECT_EQ(pty.Wait(), 128 + row.sig);
      EXPECT_TRUE(TerminalRestored(pty));
    } else {
      pty.Send(row.key);
      ASSERT_TRUE(pty.WaitFor("Construct Objects")) << pty.Screen().substr(pty.Seen());
      ASSERT_TRUE(pty.WaitForTail("T (union)"));
      EXPECT_TRUE(WaitUntilHeldUnder(pty.Pid(), spool, false));
      pty.Send("qx");
      EXPECT_EQ(pty.Wait(), 0);
    }
    EXPECT_EQ(ReadFile(dir.File("s.pov")), expected);
  }
}

// /dev/stdout is a link to the program's standard output; when that is a regular file, the
// file is kept and written afresh, and the link stays: tried in a mount namespace of its own
// with a /dev of its own, so that no other program's /dev/stdout is at stake.
TEST(Faults, DevStdoutAsTheJournalOrTheSceneFileStaysALink) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a mount namespace with a /dev of its own";
  if (std::system("unshare -m true 2>/dev/null") != 0)
    GTEST_SKIP() << "unshare -m is not permitted here";
  struct Row {
    std::string what, session;
    std::vector<std::string> args;
    std::string written;  // what the fresh file behind /dev/stdout holds, past a journal's header
  };
  const Row rows[] = {
      {"the journal", "x\n", {"--journal", "/dev/stdout"}, "# Main menu: exit\nx\n"},
      {"the scene file", "ff /dev/stdout\nqx\n", {}, kPovIncludes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    WriteFile(dir.File("session"), row.session);
    std::string command = ONDREL_BIN;
    for (const std::string& arg : row.args) command += " " + arg;
    const std::string script =
        "set -e; mount --make-rprivate /; mount -t tmpfs tmpfs /dev; "
        "ln -s /proc/self/fd/1 /dev/stdout; cd " +
        dir.path() + "; printf 'ORIGINAL\\n' > out.txt; " + command +
        " < session >> out.txt 2> errors.txt || true; " +
        "if [ -L /dev/stdout ]; then echo link; else echo replaced; fi > check.txt; " +
        "if [ -e /dev/stdout~ ] || [ -L /dev/stdout~ ]; then echo backup >> check.txt; fi";
    ASSERT_EQ(std::system(("unshare -m sh -c \"" + script + "\"").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File("check.txt")), "link\n");
    EXPECT_EQ(ReadFile(dir.File("errors.txt")), "");
    EXPECT_EQ(ReadFile(dir.File("out.txt~")).rfind("ORIGINAL\n", 0), 0u);
    const std::string fresh = ReadFile(dir.File("out.txt"));
    ASSERT_GE(fresh.size(), row.written.size());
    EXPECT_EQ(fresh.substr(fresh.size() - row.written.size()), row.written) << fresh;
  }
  struct stat info {};
  EXPECT_TRUE(lstat("/dev/stdout", &info) == 0 && S_ISLNK(info.st_mode));
}

}  // namespace
