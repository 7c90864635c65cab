// Faults through the real binary: input that ends or goes wrong anywhere, signals during long
// writes, scene and coordinate files that cannot be used, and typed input of every kind. In
// each case the scene file stays whole, or the error is shown, and the terminal is restored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

using namespace std::string_literals;

constexpr const char* kPovIncludes =
    "#include \"colors.inc\" \n#include \"shapes.inc\" \n#include \"shapes2.inc\" \n"
    "#include \"shapesq.inc\" \n#include \"textures.inc\" \n\n";

std::string PovOpening(const std::string& name) {
  return "#declare " + name + " = \n\n  object      \n    {         \n     union       \n" +
         "       {      \n";
}

std::string PovClosing(const std::string& name) {
  return "       } \n    }    \n\ncomposite \n  {       \n   object \n     {    \n      " + name +
         "  \n" +
         "        scale     < 1.000000 1.000000 1.000000 > \n"
         "        rotate    < 0.000000 0.000000 0.000000 > \n"
         "        translate < 0.000000 0.000000 0.000000 > \n"
         "        texture { color White } \n     }   \n   }     \n\n";
}

// A POV scene file holding one union named `name` around `body`.
std::string PovScene(const std::string& body, const std::string& name = "T") {
  return kPovIncludes + PovOpening(name) + body + PovClosing(name);
}

// Opens s.pov and starts the union T, from the main menu, and returns to the main menu.
constexpr const char* kOpenT = "ff\ns.pov\no\nT\nu\nq";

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

}  // namespace
