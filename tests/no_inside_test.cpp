// Triangles in an intersection or a difference, through the real binary: they are written, as a
// user may mean the surface, and the program says that they have no inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

const std::string kWarning =
    "\nWarning: triangles have no inside: an intersection or difference shows nothing of them\n";

struct Language {
  std::string name, pick;  // the keys that choose it before the file is opened
  std::vector<std::string> args;
};
const Language kLanguages[] = {
    {"POV", "", {}}, {"DKB", "pt\nq\n", {}}, {"POV 3.7", "", {"--pov", "3.7"}}};

struct Row {
  std::string what;
  std::string keys;  // from the main menu back to it, with the object T open
  std::string coords;
  // The screen text the warning stands in front of, and the one it follows.
  std::string before, after;
  bool triangles;       // false where the language writes the shape as a solid, or not at all
  std::string written;  // a text of the statement in the scene file
};

std::vector<Row> Rows(const std::string& lang) {
  const std::string kSquare = "0 0\n1 0\n1 1\n0 1\n";
  std::string mesh = lang == "POV 3.7" ? "mesh2" : "riangle";  // DKB's sweep: Triangle
  return {
      {"pyramid", "ap\n2\n0\n0\n0\n1\n0 0 0\n" + std::string(lang == "DKB" ? "\n" : "") + "\nq", "",
       "Translate = < 0.000000 1.000000 0.000000 >\n\n", "Press Enter to Return: ", lang == "POV",
       lang == "POV"   ? "\t   Pyramid   \n"
       : lang == "DKB" ? ""
                       : "\tintersection {\n"},
      {"sweep", "cs\nc.txt\n360\n4\n0\n\nq", "0 1\n1 1\n", "",
       "\nSweep Surface Complete - Press Enter to Return: ", true, mesh},
      {"polygon around its first node", "cp\nc.txt\ny\nn\n0\ny\n\nq", kSquare, "",
       "\nPolygon Creation Complete - Press Enter to Return: ", true, mesh},
      {"polygon around its centre", "cp\nc.txt\nn\nn\n0\ny\n\nq", kSquare, "",
       "\nPolygon Creation Complete - Press Enter to Return: ", true, mesh},
      // The extrusion has no completion line: the warning is the last it prints.
      {"extrusion", "ce\nc.txt\nn\n1\n0\ny\nq", kSquare, "Close Figure [last to first] (y/n) ",
       "\f", true, mesh},
  };
}

TEST(NoInside, TrianglesInAnIntersectionOrADifferenceAreWrittenWithAWarning) {
  for (const Language& lang : kLanguages) {
    for (const Row& row : Rows(lang.name)) {
      for (std::string csg : {"u", "i", "d"}) {
        SCOPED_TRACE(lang.name + ": " + row.what + " in CSG " + csg);
        TempDir dir;
        WriteFile(dir.File("c.txt"), row.coords);
        RunResult run =
            RunSession(dir.path(), lang.pick + "ff\ns.pov\no\nT\n" + csg + "\nq" + row.keys + "x\n",
                       lang.args);
        EXPECT_EQ(run.status, 0);
        bool warned = csg != "u" && row.triangles;
        EXPECT_NE(run.screen.find(row.before + (warned ? kWarning : "") + row.after),
                  std::string::npos)
            << run.screen;
        EXPECT_EQ(run.screen.find("Warning") != std::string::npos, warned);
        if (!row.written.empty()) {
          EXPECT_NE(ReadFile(dir.File("s.pov")).find(row.written), std::string::npos);
        }
      }
    }
  }
}

}  // namespace
