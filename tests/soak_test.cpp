// A long scripted session: thousands of primitives of every kind and a hundred meshes in many
// objects. The scene file must hold exactly what was asked for, and memory must not grow
// with the length of the session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/texts.h"

namespace {

// One thing the session asks for, from the main menu back to it.
struct Action {
  std::string keys;
  bool insideObject;
  std::string text;  // what it adds to the scene file, learnt from a session of its own
};

std::vector<Action> Variants() {
  std::vector<Action> actions;
  for (int v = 1; v <= 2; ++v) {
    std::string n = std::to_string(v);
    for (std::string keys : {
             "ac" + n + " 2 3\n4 6 " + n + "8\n0 " + n + "0 0\n\nq\n",
             "as" + n + " 2 3\n2." + n + "\n\nq\n",
             "ayx0\n4\n1\n" + n + "\n0.5\n0 0 4" + n + "\n\nq\n",
             "ayy0\n" + n + "4\n1\n2\n0.5\n0 0 0\n\nq\n",
             "ayz" + n + "\n-4\n1\n2\n0.25\n1" + n + " 0 0\n\nq\n",
             "aox0\n3\n1\n" + n + "\n1\n0 0 0\n\nq\n",
             "aoy3\n0\n" + n + "\n1\n1\n0 0 0\n\nq\n",
             "aoz3\n0\n1\n1\n" + n + ".5\n0 " + n + "5 0\n\nq\n",
             "ap3\n0\n1\n1\n" + n + "\n0 0 0\n\nq\n",
             "at0 0 0\n" + n + " 0 0\n0 1 0\n\nq\n",
         })
      actions.push_back({keys, true, ""});
    actions.push_back({"av0 2 -1" + n + "\n0 0 0\n1.33\n\nq\n", false, ""});
    actions.push_back({"al5 " + n + " -5\n\nq\n", false, ""});
  }
  return actions;
}

std::vector<Action> Constructions() {
  return {{"cs\np.txt\n90\n4\n1\n\nq\n", true, ""},
          {"cp\nsq.txt\ny\nn\n2\ny\n\nq\n", true, ""},
          {"cp\nsq.txt\nn\ny\nn\n\nq\n", true, ""},
          {"ce\nsq.txt\nn\n1\n0\ny\nq\n", true, ""}};
}

void WriteCoordinateFiles(const TempDir& dir) {
  WriteFile(dir.File("p.txt"), "/* profile */\n0 0\n1 1\n2 1\n");
  WriteFile(dir.File("sq.txt"), "0 0\n1 0\n1 1\n/* corner */\n0 1\n");
}

constexpr const char* kOpenScene = "ff\ns.pov\nq\n";

std::string StartObject(const std::string& name) {
  return "fo\n" + name + "\nuq\n";
}
constexpr const char* kEndObject = "foq\n";

// What `action` writes: the difference its session makes to a scene file.
void Learn(Action* action) {
  TempDir dir;
  WriteCoordinateFiles(dir);
  std::string head = kPovIncludes;
  std::string tail;
  std::string session = kOpenScene;
  if (action->insideObject) {
    session += StartObject("T");
    head += PovOpening("T");
    tail = PovClosing("T");
  }
  RunSession(dir.path(), session + action->keys + "x\n");
  std::string scene = ReadFile(dir.File("s.pov"));
  ASSERT_GE(scene.size(), head.size() + tail.size());
  ASSERT_EQ(scene.substr(0, head.size()), head);
  ASSERT_EQ(scene.substr(scene.size() - tail.size()), tail);
  action->text = scene.substr(head.size(), scene.size() - head.size() - tail.size());
  ASSERT_FALSE(action->text.empty()) << action->keys;
}

struct Soak {
  std::string session;
  std::string scene;  // what the session asks for
  int actions = 0;
};

// `primitives` primitives, viewpoints and lights in turn from a fixed shuffle, a
// construction every `primitives / constructions` of them, in objects of at most 40 things.
Soak MakeSoak(const std::vector<Action>& variants, const std::vector<Action>& constructions,
              int primitives, int constructionCount) {
  Soak soak;
  soak.session = kOpenScene;
  soak.scene = kPovIncludes;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  int objects = 0, inObject = 0;
  std::string open;  // the name of the open object, or empty
  auto endObject = [&] {
    soak.session += kEndObject;
    soak.scene += PovClosing(open);
    open.clear();
    inObject = 0;
  };
  auto add = [&](const Action& action) {
    if (action.insideObject && open.empty()) {
      open = "Obj" + std::to_string(++objects);
      soak.session += StartObject(open);
      soak.scene += PovOpening(open);
    }
    if (!action.insideObject && !open.empty()) endObject();
    soak.session += action.keys;
    soak.scene += action.text;
    ++soak.actions;
    if (action.insideObject && ++inObject == 40) endObject();
  };
  int every = primitives / constructionCount;
  for (int i = 0; i < primitives; ++i) {
    add(variants[next(static_cast<uint32_t>(variants.size()))]);
    if ((i + 1) % every == 0)
      add(constructions[static_cast<size_t>(i / every) % constructions.size()]);
  }
  soak.session += "x\n";  // the open object is ended at exit
  if (!open.empty()) soak.scene += PovClosing(open);
  return soak;
}

struct QuietRun {
  int status = -1;
  long peakKb = 0;
};

// The program on `session` with its screen thrown away, and its peak resident memory.
QuietRun RunQuietly(const TempDir& dir, const std::string& session) {
  std::string input = dir.File("session");
  WriteFile(input, session);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int null = open("/dev/null", O_WRONLY);
    if (chdir(dir.path().c_str()) != 0 || in < 0 || null < 0) _exit(126);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    // In a sanitized build freed memory is held back for a while, which would grow with
    // the session; without that hold the peak is the program's own.
    const char* options = getenv("ASAN_OPTIONS");
    std::string asan = std::string(options ? options : "") + ":quarantine_size_mb=0";
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    execl(ONDREL_BIN, "ondrel", static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, usage.ru_maxrss};
}

// The number of the first line where the two texts differ, or 0.
size_t FirstDifferentLine(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string lineA, lineB;
  for (size_t number = 1;; ++number) {
    bool moreA = static_cast<bool>(std::getline(a, lineA));
    bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return 0;
    if (moreA != moreB || lineA != lineB) return number;
  }
}

TEST(Soak, TenThousandPrimitivesAndAHundredConstructionsAreWrittenAsAskedInFlatMemory) {
  std::vector<Action> variants = Variants();
  std::vector<Action> constructions = Constructions();
  for (Action& action : variants) Learn(&action);
  for (Action& action : constructions) Learn(&action);
  if (HasFatalFailure()) return;

  Soak small = MakeSoak(variants, constructions, 1000, 10);
  Soak large = MakeSoak(variants, constructions, 10000, 100);
  ASSERT_EQ(large.actions, 10100);

  TempDir smallDir, largeDir;
  WriteCoordinateFiles(smallDir);
  WriteCoordinateFiles(largeDir);
  QuietRun smallRun = RunQuietly(smallDir, small.session);
  QuietRun largeRun = RunQuietly(largeDir, large.session);
  EXPECT_EQ(smallRun.status, 0);
  EXPECT_EQ(largeRun.status, 0);

  std::string scene = ReadFile(largeDir.File("s.pov"));
  EXPECT_EQ(FirstDifferentLine(scene, large.scene), 0u);
  EXPECT_EQ(scene.size(), large.scene.size());
  EXPECT_EQ(FirstDifferentLine(ReadFile(smallDir.File("s.pov")), small.scene), 0u);

  // Ten times the session, the same memory: nothing is kept per action.
  EXPECT_LT(largeRun.peakKb, smallRun.peakKb + smallRun.peakKb / 4 + 1024)
      << "peak " << smallRun.peakKb << " kB for 1,000 actions, " << largeRun.peakKb
      << " kB for 10,000";
}

}  // namespace
