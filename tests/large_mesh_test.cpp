// Meshes of many megabytes, formatted side by side by the scene file's worker threads and
// written by its writer thread: the whole scene file, byte for byte, against the plain
// printf writer of the benchmark.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/reference.h"
#include "support/harness.h"

namespace {

// `answers` serves both sides: Session turns it into keys and ReferenceScene takes it directly.
// `nodes` is the number of points put into the coordinate file.
struct Row {
  const char* name;
  MeshAnswers answers;
  long nodes;
};

// Returns void so that ASSERT_NE can be used. A failure leaves this function only, not the test
// that called it.
void WriteProfile(const std::string& path, long points) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (long i = 0; i < points; ++i) {
    // Points 0, 11, 22 and so on get 0, and the others a value from 1 to 3, so the sweep meets
    // points of zero distance among ordinary ones.
    double d = (i % 11 == 0) ? 0 : 2 + std::sin(static_cast<double>(i));
    std::fprintf(f, "%.3f %.4f\n", static_cast<double>(i) * 0.5, d);
    // Puts comment lines between the points, after 3, 10, 17 and so on, so the reader has to skip
    // them.
    if (i % 7 == 3) std::fprintf(f, "/* point %ld */\n", i);
  }
  std::fclose(f);
}

void WriteOutline(const std::string& path, long nodes, bool is3D) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (long i = 0; i < nodes; ++i) {
    // 60000 nodes reach t = 59.999, so the outline goes round about nine and a half times.
    double t = static_cast<double>(i) * 0.001;
    if (is3D) {
      // The 3D form uses commas and exponents where the 2D form uses blanks and plain decimals, so
      // both ways of writing numbers are read.
      std::fprintf(f, "%.4f,%.4f,%.2e\n", 40 * std::cos(t), 40 * std::sin(t), std::sin(9 * t));
    } else {
      std::fprintf(f, "%.6f %.6f\n", 40 * std::cos(t), 30 * std::sin(t));
    }
    if (i % 4000 == 17) std::fprintf(f, "/* node %ld */\n", i);
  }
  std::fclose(f);
}

// The session that opens s.pov (of the case's type), starts the union Bench, runs the
// construction on c.txt and leaves.
std::string Session(const MeshAnswers& a) {
  std::string type = a.dkb ? "p\nt\nq\n" : "";
  std::string open = type + "f\nf\ns.pov\no\nBench\nu\nq\nc\n";
  std::string close = a.close ? "y\n" : "n\n";
  char numbers[128];
  switch (a.kind) {
    case Construction::Sweep:
      // %Lg needs a long double, which `arc` therefore has to be. It prints 360 as "360".
      std::snprintf(numbers, sizeof numbers, "%Lg\n%d\n%d\n", a.arc, a.seg, a.smooth);
      return open + "s\nc.txt\n" + numbers + "\nq\nx\n";
    case Construction::PolyFirstNode:
    case Construction::PolyCentre: {
      std::string first = a.kind == Construction::PolyFirstNode ? "y\n" : "n\n";
      // Seventeen significant digits bring a double back exactly, so the session and the reference
      // work with the same plane. Used only for a 2D outline, as the 3D form is not asked for a
      // plane.
      std::snprintf(numbers, sizeof numbers, "n\n%.17g\n", a.zPlane);
      return open + "p\nc.txt\n" + first + (a.is3D ? "y\n" : numbers) + close + "\nq\nx\n";
    }
    case Construction::Extrude:
      if (a.is3D) {
        std::snprintf(numbers, sizeof numbers, "y\n%.17g\n", a.zRel);
      } else {
        std::snprintf(numbers, sizeof numbers, "n\n%.17g\n%.17g\n", a.zTop, a.zBottom);
      }
      // No empty line before q here, unlike the sweep and the polygon, which wait for Enter at
      // their end.
      return open + "e\nc.txt\n" + numbers + close + "q\nx\n";
  }
  return "";
}

TEST(LargeMesh, EveryConstructionWritesTheSameFileAsThePlainWriter) {
  const Row rows[] = {
      // Bands of 1300 segments: runs of 512, 512 and 276.
      {"sweep flat, long bands",
       {Construction::Sweep, true, 360, 1300, 0, false, 0, 0, 0, 0, false},
       24},
      {"sweep smooth", {Construction::Sweep, false, 300, 700, 1, false, 0, 0, 0, 0, false}, 30},
      // Bands too short for runs of their own: written by the calling thread.
      {"sweep, short bands",
       {Construction::Sweep, false, 90, 40, 0, false, 0, 0, 0, 0, false},
       3000},
      {"polygon fan, first node",
       {Construction::PolyFirstNode, false, 0, 0, 0, false, 1.5, 0, 0, 0, true},
       60000},
      {"polygon fan, centre",
       {Construction::PolyCentre, true, 0, 0, 0, true, 0, 0, 0, 0, false},
       50000},
      {"extrusion 2D", {Construction::Extrude, true, 0, 0, 0, false, 0, 2, -2, 0, true}, 40000},
      {"extrusion 3D", {Construction::Extrude, false, 0, 0, 0, true, 0, 0, 0, -3.25, true}, 40000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string coords = dir.File("c.txt");
    if (row.answers.kind == Construction::Sweep) {
      WriteProfile(coords, row.nodes);
    } else {
      WriteOutline(coords, row.nodes, row.answers.is3D);
    }
    RunResult run = RunSession(dir.path(), Session(row.answers));
    // Fatal for the whole test: the rows after a failed one are not run.
    ASSERT_EQ(run.status, 0) << run.errors;
    std::FILE* in = std::fopen(coords.c_str(), "r");
    std::FILE* out = std::fopen(dir.File("r.pov").c_str(), "w");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    ReferenceScene(row.answers, in, out);
    std::fclose(in);
    // Closing writes out what is still buffered, so it must come before r.pov is read.
    std::fclose(out);
    std::string expected = ReadFile(dir.File("r.pov"));
    std::string got = ReadFile(dir.File("s.pov"));
    // More than 4,194,304 bytes, so a row that became too small to exercise large output is
    // noticed.
    EXPECT_GT(got.size(), 4u << 20);
    // Compared as a bool, because EXPECT_EQ would print both files, megabytes long, on a
    // difference.
    EXPECT_TRUE(got == expected) << "the scene file differs from the plain writer's, sizes "
                                 << got.size() << " and " << expected.size();
  }
}

}  // namespace
