// The write speed of the mesh constructions, measured as a user runs them: for each
// construction and size, the program is started on a session file that opens a scene file,
// starts an object, runs the construction on a generated coordinate file and leaves. Each
// such run is timed from outside, start-up and exit included, against the reference writer
// (a plain printf program that writes the same file) and against the limit, a plain copy of
// the program's own output into a new file in the same folder.
//
//   ondrel_bench            every construction at about 1, 30 and 200 MB of scene text
//
// At every size each construction also runs with --pov 3.7 on a coordinate file sized for a
// mesh2 block of the size of the row's POV 1.0 file, against that file's speed (a DKB row's
// session writing a POV file instead), the runs of the two alternating; at the largest size each
// surface is written as a POV 1.0 file and as one mesh2 block (size, speed, memory), and a
// 100,000-triangle smooth sweep written both ways is parsed by POV-Ray 3.7.
//
// ONDREL_BENCH_SIZES sets the sizes in MB ("1 30 200"), ONDREL_BENCH_RUNS the runs of the
// program and of the copy per row (5), ONDREL_BENCH_PROGRAM another build of the program to
// measure, ONDREL_BENCH_CASES the cases whose names hold one of its words ("fan,sweep"); the
// reference runs 3 times at 30 MB and over, 5 times below. The runs of the three alternate, and
// each figure is the best of its runs: a machine shared with other work only ever slows a run down.
// Exit status 1 when any output differs from the reference's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/reference.h"
#include "preview/povray_run.h"

extern char** environ;

namespace {

// ---- the cases ----

struct BenchCase {
  const char* name;
  MeshAnswers answers;
  double bytesPerNode;       // scene bytes per coordinate file line, to size the file
  double mesh2BytesPerNode;  // the same for the POV 3.7 mesh2 block
  // How many times smaller its surface is to be as a mesh2 block: the 3D extrusion's nodes
  // are two points and two faces each, six-decimal numbers that no mesh2 block writes shorter.
  double mesh2Smaller = 3;
};

constexpr int kSegments = 360;

const BenchCase kCases[] = {
    {"sweep flat",
     {Construction::Sweep, true, 360, kSegments, 0, false, 0, 0, 0, 0, false},
     kSegments * 2 * 136.0,
     kSegments * 2 * 36.5},
    {"sweep smooth",
     {Construction::Sweep, false, 360, kSegments, 1, false, 0, 0, 0, 0, false},
     kSegments * 2 * 202.0,
     kSegments * 2 * 48.5},
    {"polygon fan, first node",
     {Construction::PolyFirstNode, false, 0, 0, 0, false, 2.5, 0, 0, 0, true},
     130,
     40},
    {"polygon fan, centre",
     {Construction::PolyCentre, true, 0, 0, 0, true, 0, 0, 0, 0, true},
     135,
     41.4},
    {"extrusion 2D", {Construction::Extrude, false, 0, 0, 0, false, 0, 10, -10, 0, true}, 250, 82},
    {"extrusion 3D",
     {Construction::Extrude, true, 0, 0, 0, true, 0, 0, 0, -25.5, true},
     270,
     92,
     2.9},
};

// The smooth sweep POV-Ray parses both ways: 500 bands of 100 segments, 100,000 triangles.
constexpr long kParseProfilePoints = 501;
const BenchCase kParseCase{"sweep smooth, 100,000 triangles",
                           {Construction::Sweep, false, 360, 100, 1, false, 0, 0, 0, 0, false},
                           0,
                           0};

// The construction's key in the Construct menu and its typed answers, the key that ends it
// included.
std::string ConstructionKeys(const BenchCase& c, const std::string& coordFile) {
  const MeshAnswers& a = c.answers;
  std::string close = a.close ? "y\n" : "n\n";
  char numbers[128];
  switch (a.kind) {
    case Construction::Sweep:
      std::snprintf(numbers, sizeof numbers, "%Lg\n%d\n%d\n", a.arc, a.seg, a.smooth);
      return "s\n" + coordFile + "\n" + numbers + "\n";
    case Construction::PolyFirstNode:
    case Construction::PolyCentre: {
      std::string first = a.kind == Construction::PolyFirstNode ? "y\n" : "n\n";
      std::snprintf(numbers, sizeof numbers, "%.17g\n", a.zPlane);
      std::string depth = a.is3D ? "y\n" : std::string("n\n") + numbers;
      return "p\n" + coordFile + "\n" + first + depth + close + "\n";
    }
    case Construction::Extrude:
      if (a.is3D) {
        std::snprintf(numbers, sizeof numbers, "y\n%.17g\n", a.zRel);
      } else {
        std::snprintf(numbers, sizeof numbers, "n\n%.17g\n%.17g\n", a.zTop, a.zBottom);
      }
      return "e\n" + coordFile + "\n" + numbers + close;
  }
  return "";
}

// The whole session: the scene file type, the scene file and the union Bench, the
// construction, and leaving. `pov` makes it a POV file whatever the case's type.
std::string Session(const BenchCase& c, const std::string& coordFile, const std::string& scene,
                    bool pov = false) {
  std::string type = c.answers.dkb && !pov ? "p\nt\nq\n" : "";
  return type + "f\nf\n" + scene + "\no\nBench\nu\nq\nc\n" + ConstructionKeys(c, coordFile) +
         "q\nx\n";
}

// ---- coordinate files ----

// A vase-like profile that touches the axis now and then, so some bands are fans.
void WriteProfile(std::FILE* f, long points) {
  std::fprintf(f, "/* profile: height, distance from the axis */\n");
  for (long i = 0; i < points; ++i) {
    double h = static_cast<double>(i) * 0.0125;
    double d = (i % 97 == 0) ? 0 : 3.5 + 2.25 * std::sin(static_cast<double>(i) * 0.03);
    std::fprintf(f, "%.4f %.5f\n", h, d);
    if (i % 5000 == 2500) std::fprintf(f, "/* ring %ld */\n", i);
  }
}

// A wavy outline about a centre away from the origin, in a file's usual mixed forms. The
// outline is concave: a fan covers it only from a point that sees all of it, so the fan around
// the first node is given the centre as its common node, and the mean of the nodes lies by it.
void WriteOutline(std::FILE* f, long nodes, bool is3D, bool centreFirst) {
  std::fprintf(f, "/* outline */\n");
  if (centreFirst) std::fprintf(f, "120.5 -64.25\n");
  for (long i = 0; i < nodes; ++i) {
    double t = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(nodes);
    double r = 850 + 120 * std::sin(37 * t) + static_cast<double>(i % 7) * 0.37;
    double x = 120.5 + r * std::cos(t), y = -64.25 + r * std::sin(t);
    if (is3D) {
      std::fprintf(f, "%.5f, %.5f, %.3f\n", x, y, 15 + 4 * std::cos(11 * t));
    } else {
      std::fprintf(f, "%.6f %.6f\n", x, y);
    }
    if (i % 100000 == 50000) std::fprintf(f, "/* node %ld */\n", i);
  }
}

void WriteCoordFile(const BenchCase& c, const std::string& path, double megabytes,
                    double bytesPerNode) {
  long nodes = static_cast<long>(megabytes * 1e6 / bytesPerNode) + 2;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(2);
  }
  if (c.answers.kind == Construction::Sweep) {
    WriteProfile(f, nodes);
  } else {
    WriteOutline(f, nodes, c.answers.is3D, c.answers.kind == Construction::PolyFirstNode);
  }
  std::fclose(f);
}

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

// ---- the runs of this program's own (started again with --reference or --copy) ----

// The reference writer's scene file for case `index`.
int RunReference(int index, const char* coordFile, const char* outPath) {
  std::FILE* in = std::fopen(coordFile, "r");
  std::FILE* out = std::fopen(outPath, "w");
  if (in == nullptr || out == nullptr) return 2;
  ReferenceScene(kCases[index].answers, in, out);
  bool whole = std::fclose(out) == 0;
  std::fclose(in);
  return whole ? 0 : 2;
}

// The plain copy: read and write in pieces of 1 MiB, as a copying tool would.
int RunCopy(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) return 2;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) return 2;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w <= 0) return 2;
      done += w;
    }
  }
  return close(out) == 0 && close(in) == 0 ? 0 : 2;
}

// ---- the driver ----

struct RunResult {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs `args[0]` with standard input from `input`, standard output to /dev/null, timed
// from before its start to after its end.
RunResult Spawn(const std::vector<std::string>& args, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  RunResult result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "run failed: %s %s\n", args[0].c_str(),
                 args.size() > 1 ? args[1].c_str() : "");
    std::exit(2);
  }
  result.peakKiB = usage.ru_maxrss;
  return result;
}

bool SameFiles(const std::string& a, const std::string& b) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> fa(std::fopen(a.c_str(), "rb"), std::fclose);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> fb(std::fopen(b.c_str(), "rb"), std::fclose);
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  for (;;) {
    size_t na = std::fread(ba.data(), 1, ba.size(), fa.get());
    size_t nb = std::fread(bb.data(), 1, bb.size(), fb.get());
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) return false;
    if (na == 0) return true;
  }
}

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ondrel-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return pattern;
}

int EnvInt(const char* name, int otherwise) {
  const char* env = std::getenv(name);
  return env != nullptr && *env != '\0' ? std::atoi(env) : otherwise;
}

std::string Program() {
  const char* env = std::getenv("ONDREL_BENCH_PROGRAM");
  return env != nullptr && *env != '\0' ? env : ONDREL_BIN;
}

// True when ONDREL_BENCH_CASES is unset or one of its comma-separated words is in `name`.
bool Chosen(const std::string& name) {
  const char* env = std::getenv("ONDREL_BENCH_CASES");
  if (env == nullptr || *env == '\0') return true;
  std::istringstream list(env);
  for (std::string word; std::getline(list, word, ',');) {
    if (!word.empty() && name.find(word) != std::string::npos) return true;
  }
  return false;
}

std::vector<double> Sizes() {
  const char* env = std::getenv("ONDREL_BENCH_SIZES");
  std::istringstream list(env != nullptr && *env != '\0' ? env : "1 30 200");
  std::vector<double> sizes;
  for (double mb; list >> mb;) sizes.push_back(mb);
  return sizes;
}

struct Row {
  std::string name;
  double size;  // the size asked for, in MB
  double megabytes;
  double seconds, refSeconds, copySeconds;  // the best runs
  long peakKiB;
  bool same;
  // The same surface as a POV 1.0 file and, with --pov 3.7, as one mesh2 block (at the
  // largest size only): MB, the best seconds, peak memory.
  bool forms = false;
  double smallerTarget = 3;  // the case's mesh2Smaller
  double pov10MB = 0, pov37MB = 0, pov10Seconds = 0, pov37Seconds = 0;
  long pov37PeakKiB = 0;
  // The POV 1.0 file of the row's coordinate file, which the 3.7 writer is measured against:
  // the row's own session, or for a DKB row the same session with a POV file. MB, best
  // seconds of runs that alternate with the 3.7 ones.
  double pov10RowMB = 0, pov10RowSeconds = 0;
  // With --pov 3.7, on a coordinate file sized for a mesh2 block of that size: MB, the best
  // seconds of the program and of the copy of its output, peak memory.
  double mesh2MB = 0, mesh2Seconds = 0, mesh2CopySeconds = 0;
  long mesh2PeakKiB = 0;
};

// The best seconds of `runs` runs of the program with `args` on `session`, each writing
// `out` anew; the peak memory into `peakKiB`.
double BestProgramRun(const std::vector<std::string>& args, const std::string& session,
                      const std::string& out, int runs, long* peakKiB) {
  double best = 0;
  for (int i = 0; i < runs; ++i) {
    std::remove(out.c_str());
    RunResult run = Spawn(args, session);
    *peakKiB = std::max(*peakKiB, run.peakKiB);
    if (i == 0 || run.seconds < best) best = run.seconds;
  }
  return best;
}

void MeasureForms(const BenchCase& c, const std::string& coord, const std::string& dir, int runs,
                  Row* row) {
  std::string session = dir + "/forms.txt", out = dir + "/forms.pov";
  WriteText(session, Session(c, coord, out, true));
  long peak10 = 0;
  row->pov10Seconds = BestProgramRun({Program()}, session, out, runs, &peak10);
  row->pov10MB = static_cast<double>(FileSize(out)) / 1e6;
  row->pov37Seconds =
      BestProgramRun({Program(), "--pov", "3.7"}, session, out, runs, &row->pov37PeakKiB);
  row->pov37MB = static_cast<double>(FileSize(out)) / 1e6;
  row->forms = true;
  row->smallerTarget = c.mesh2Smaller;
  std::remove(out.c_str());
  std::remove(session.c_str());
}

// The 3.7 writer against the POV 1.0 writer at the same size of scene file, with the copy of
// the 3.7 file: the 1.0 file from the row's coordinate file `coord10` (for a DKB row, the same
// session writing a POV file), the 3.7 file from one sized from the case's bytes a node, then
// once more from the size of scene file that gave (at 1 MB a few nodes more or less are a
// fifth of the file, and the start-up, the same for both, most of the time). Their runs
// alternate, so that both meet the machine alike.
void MeasureMesh2(const BenchCase& c, const std::string& coord10, const std::string& self,
                  const std::string& dir, int runs, Row* row) {
  std::string coord = dir + "/coords37.txt", session = dir + "/session37.txt";
  std::string session10 = dir + "/session10.txt", out10 = dir + "/pov10.pov";
  std::string out = dir + "/mesh2.pov", copyOut = dir + "/mesh2copy.pov";
  WriteText(session10, Session(c, coord10, out10, true));
  Spawn({Program()}, session10);
  const double size10 = static_cast<double>(FileSize(out10)) / 1e6;
  WriteCoordFile(c, coord, size10, c.mesh2BytesPerNode);
  WriteText(session, Session(c, coord, out, true));
  std::remove(out.c_str());
  Spawn({Program(), "--pov", "3.7"}, session);
  double first = static_cast<double>(FileSize(out)) / 1e6;
  if (first > 0) WriteCoordFile(c, coord, size10, c.mesh2BytesPerNode * first / size10);
  for (int i = 0; i < runs; ++i) {
    std::remove(out10.c_str());
    RunResult program10 = Spawn({Program()}, session10);
    if (i == 0 || program10.seconds < row->pov10RowSeconds) {
      row->pov10RowSeconds = program10.seconds;
    }
    std::remove(out.c_str());
    RunResult program = Spawn({Program(), "--pov", "3.7"}, session);
    row->mesh2PeakKiB = std::max(row->mesh2PeakKiB, program.peakKiB);
    if (i == 0 || program.seconds < row->mesh2Seconds) row->mesh2Seconds = program.seconds;
    std::remove(copyOut.c_str());
    RunResult copy = Spawn({self, "--copy", out, copyOut}, "/dev/null");
    if (i == 0 || copy.seconds < row->mesh2CopySeconds) row->mesh2CopySeconds = copy.seconds;
  }
  row->pov10RowMB = static_cast<double>(FileSize(out10)) / 1e6;
  row->mesh2MB = static_cast<double>(FileSize(out)) / 1e6;
  for (const std::string& path : {coord, session, session10, out10, out, copyOut}) {
    std::remove(path.c_str());
  }
}

Row MeasureCase(int index, double size, const std::string& self, const std::string& dir,
                bool forms) {
  const BenchCase& c = kCases[index];
  std::string coord = dir + "/coords.txt";
  std::string programOut = dir + "/program.pov";
  std::string referenceOut = dir + "/reference.pov";
  std::string copyOut = dir + "/copy.pov";
  std::string session = dir + "/session.txt";
  std::string none = "/dev/null";
  WriteCoordFile(c, coord, size, c.bytesPerNode);
  WriteText(session, Session(c, coord, programOut));
  int runs = std::max(1, EnvInt("ONDREL_BENCH_RUNS", 5));
  int referenceRuns = size >= 30 ? std::min(runs, 3) : runs;
  Row row;
  row.name = c.name;
  row.size = size;
  row.megabytes = row.seconds = row.refSeconds = row.copySeconds = 0;
  row.peakKiB = 0;
  // Each run writes a new file, as a user's run would: the one before is removed first.
  for (int i = 0; i < runs; ++i) {
    std::remove(programOut.c_str());
    RunResult program = Spawn({Program()}, session);
    row.peakKiB = std::max(row.peakKiB, program.peakKiB);
    if (i == 0 || program.seconds < row.seconds) row.seconds = program.seconds;
    if (i < referenceRuns) {
      std::remove(referenceOut.c_str());
      RunResult reference =
          Spawn({self, "--reference", std::to_string(index), coord, referenceOut}, none);
      if (i == 0 || reference.seconds < row.refSeconds) row.refSeconds = reference.seconds;
    }
    std::remove(copyOut.c_str());
    RunResult copy = Spawn({self, "--copy", programOut, copyOut}, none);
    if (i == 0 || copy.seconds < row.copySeconds) row.copySeconds = copy.seconds;
  }
  row.megabytes = static_cast<double>(FileSize(programOut)) / 1e6;
  row.same = SameFiles(programOut, referenceOut);
  if (forms) MeasureForms(c, coord, dir, runs, &row);
  for (const std::string& path : {programOut, referenceOut, copyOut, session}) {
    std::remove(path.c_str());
  }
  MeasureMesh2(c, coord, self, dir, runs, &row);
  std::remove(coord.c_str());
  return row;
}

// ---- POV-Ray parsing the two forms ----

struct ParseResult {
  double seconds = -1;  // POV-Ray's own parse time
  double bounding = 0;  // and its bounding time after it (a mesh2 is bounded while parsed)
  long peakKiB = 0;     // the povray process's peak memory
};

// POV-Ray on `scene` in `dir` at a tiny size (its parse is what is timed), best of 3.
ParseResult PovrayParse(const std::string& dir, const std::string& scene, bool v10) {
  ParseResult best;
  for (int run = 0; run < 3; ++run) {
    std::string log = dir + "/povray.log";
    std::vector<std::string> args = {
        "povray", "+I" + dir + "/" + scene, "+O" + dir + "/p.png", "+W16", "+H12", "-D", "-V"};
    if (v10) args.insert(args.begin() + 1, "+MV1.0");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // POV-Ray reads include files only below the folder it runs in.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "povray", &actions, nullptr, argv.data(), environ) != 0) return {};
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    std::FILE* f = std::fopen(log.c_str(), "r");
    double seconds = -1, bounding = 0;
    char line[512];
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
      const char* open = std::strchr(line, '(');
      if (open == nullptr) continue;
      if (std::strstr(line, "Parse Time:") != nullptr) seconds = std::atof(open + 1);
      if (std::strstr(line, "Bounding Time:") != nullptr) bounding = std::atof(open + 1);
    }
    if (f != nullptr) std::fclose(f);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || seconds < 0) {
      std::fprintf(stderr, "povray on %s failed; its output is in %s\n", scene.c_str(),
                   log.c_str());
      return {};
    }
    std::remove(log.c_str());
    if (best.seconds < 0 || seconds < best.seconds) {
      best.seconds = seconds;
      best.bounding = bounding;
    }
    best.peakKiB = std::max(best.peakKiB, static_cast<long>(usage.ru_maxrss));
  }
  std::remove((dir + "/p.png").c_str());
  return best;
}

// The profile of the 100,000-triangle smooth sweep.
void WriteParseProfile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) std::exit(2);
  for (long i = 0; i < kParseProfilePoints; ++i) {
    double h = static_cast<double>(i) * 0.02;
    std::fprintf(f, "%.4f %.5f\n", h, 3.5 + 2.25 * std::sin(static_cast<double>(i) * 0.03));
  }
  std::fclose(f);
}

// The 100,000-triangle smooth sweep written by the program both ways, each a whole scene
// file, and parsed by POV-Ray: the 1.0 file in its 1.0 mode, the 3.7 file in its own
// language. False when a target is not met.
bool MeasureParse(const std::string& dir) {
  std::string coord = dir + "/profile.txt", session = dir + "/parse.txt";
  WriteParseProfile(coord);
  std::string scene10 = dir + "/scene10.pov", scene37 = dir + "/scene37.pov";
  WriteText(session, Session(kParseCase, coord, scene10));
  Spawn({Program()}, session);
  WriteText(session, Session(kParseCase, coord, scene37));
  Spawn({Program(), "--pov", "3.7"}, session);
  // What POV-Ray takes before any mesh: a scene of one sphere.
  WriteText(dir + "/empty.pov",
            "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
            "camera { location <0, 5, -30> look_at <0, 5, 0> }\n"
            "sphere { <0, 5, 0>, 1 pigment { color rgb 1 } }\n");
  ParseResult empty = PovrayParse(dir, "empty.pov", false);
  ParseResult v10 = PovrayParse(dir, "scene10.pov", true);
  ParseResult v37 = PovrayParse(dir, "scene37.pov", false);
  double mb10 = static_cast<double>(FileSize(scene10)) / 1e6;
  double mb37 = static_cast<double>(FileSize(scene37)) / 1e6;
  if (v10.seconds < 0 || v37.seconds < 0) {
    std::printf("\nPOV-Ray parse: povray did not run or did not parse (files kept in %s)\n",
                dir.c_str());
    return false;
  }
  for (const char* name : {"profile.txt", "parse.txt", "scene10.pov", "scene37.pov", "empty.pov"}) {
    std::remove((dir + "/" + name).c_str());
  }
  auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
  double speed = v10.seconds / std::max(v37.seconds, 1e-3);
  double withBounding = (v10.seconds + v10.bounding) / std::max(v37.seconds + v37.bounding, 1e-3);
  double memory = static_cast<double>(v10.peakKiB) / static_cast<double>(v37.peakKiB);
  double meshMemory = static_cast<double>(v10.peakKiB - empty.peakKiB) /
                      static_cast<double>(std::max(v37.peakKiB - empty.peakKiB, 1L));
  std::printf("\nPOV-Ray 3.7 parsing %s (best of 3):\n", kParseCase.name);
  std::printf("%-24s %8s %9s %11s %9s %12s\n", "file", "MB", "parse s", "+ bounding", "peak MiB",
              "above empty");
  std::printf("%-24s %8.1f %9.3f %11.3f %9.1f %12.1f\n", "1.0 triangles, +MV1.0", mb10, v10.seconds,
              v10.seconds + v10.bounding, mib(v10.peakKiB), mib(v10.peakKiB - empty.peakKiB));
  std::printf("%-24s %8.1f %9.3f %11.3f %9.1f %12.1f\n", "3.7 mesh2", mb37, v37.seconds,
              v37.seconds + v37.bounding, mib(v37.peakKiB), mib(v37.peakKiB - empty.peakKiB));
  bool met = speed >= 1.5 && memory >= 2;
  std::printf(
      "mesh2: %.1fx as fast to parse (%.1fx with bounding), %.1fx less peak memory (%.1fx above "
      "an empty scene's %.1f MiB); >= 1.5x and >= 2x: %s\n",
      speed, withBounding, memory, meshMemory, mib(empty.peakKiB), met ? "met" : "NOT met");
  return met;
}

// The 3.7 writer against the 1.0 writer at each size of scene file: its MB/s from 30 MB, as
// the other rates, since below that the start-up is most of the time.
void PrintMesh2Rates(const std::vector<Row>& rows) {
  std::printf(
      "\nWith --pov 3.7, one mesh2 block of about the size of the POV 1.0 file of the row's "
      "coordinate file\n(for a DKB row, that session writing a POV file):\n");
  std::printf("%-24s %7s %8s %10s %7s %9s %7s %8s  %s\n", "case", "MB", "MB/s", "1.0 MB/s", "x 1.0",
              "copy MB/s", "x copy", "peak MiB", "targets");
  bool allMet = true;
  for (const Row& r : rows) {
    double rate = r.mesh2MB / r.mesh2Seconds, rate10 = r.pov10RowMB / r.pov10RowSeconds;
    bool met = (r.size < 30 || rate >= rate10) && r.mesh2PeakKiB < 16 * 1024;
    allMet = allMet && met;
    std::printf("%-24s %7.1f %8.0f %10.0f %6.2fx %9.0f %6.2fx %8.1f  %s\n", r.name.c_str(),
                r.mesh2MB, rate, rate10, rate / rate10, r.mesh2MB / r.mesh2CopySeconds,
                r.mesh2Seconds / r.mesh2CopySeconds, r.mesh2PeakKiB / 1024.0,
                met ? "met" : "NOT met");
  }
  std::printf(
      "targets (3.7 MB/s >= 1.0 MB/s at the same size from 30 MB, below it start-up is most of "
      "the time; < 16 MiB): %s\n",
      allMet ? "met" : "NOT met");
  std::fflush(stdout);
}

// The surfaces of the largest size as POV 1.0 triangles and as one POV 3.7 mesh2 block: the
// rates are shown, but the 3.7 writer's rate is a target at the same size of file (above),
// not here, where its file is a third of the size.
void PrintForms(const std::vector<Row>& rows) {
  std::printf("\nThe same surfaces as POV 1.0 triangles and as one POV 3.7 mesh2 block:\n");
  std::printf("%-24s %8s %8s %7s %10s %10s %9s %8s  %s\n", "case", "1.0 MB", "3.7 MB", "smaller",
              "1.0 MB/s", "3.7 MB/s", "surface x", "peak MiB", "targets");
  bool targets37 = true;
  for (const Row& r : rows) {
    if (!r.forms) continue;
    double smaller = r.pov10MB / r.pov37MB;
    double rate10 = r.pov10MB / r.pov10Seconds, rate37 = r.pov37MB / r.pov37Seconds;
    bool met = smaller >= r.smallerTarget && r.pov37PeakKiB < 16 * 1024;
    targets37 = targets37 && met;
    // How much sooner the same surface is written as mesh2.
    double surface = r.pov10Seconds / r.pov37Seconds;
    std::printf("%-24s %8.1f %8.1f %6.1fx %10.0f %10.0f %8.1fx %8.1f  %s\n", r.name.c_str(),
                r.pov10MB, r.pov37MB, smaller, rate10, rate37, surface, r.pov37PeakKiB / 1024.0,
                met ? "met" : "NOT met");
  }
  std::printf(
      "targets (>= 3x smaller, 2.9x for the 3D extrusion's six-decimal data; < 16 MiB; the MB/s "
      "are compared at the same size above): %s\n",
      targets37 ? "met" : "NOT met");
  std::fflush(stdout);
}

// The targets: at least 10 times the reference from 30 MB on, at most 2 times the copy's
// time from 200 MB on, and a peak memory below 16 MiB everywhere.
bool TargetsMet(const Row& r) {
  bool reference = r.size < 30 || r.refSeconds / r.seconds >= 10;
  bool copy = r.size < 200 || r.seconds / r.copySeconds <= 2;
  return reference && copy && r.peakKiB < 16 * 1024;
}

// ---- the view of --preview ----

// POV-Ray alone on `scene` in `dir`, with the command line the view gives it: its time.
double PovrayAlone(const std::string& dir, const std::string& scene, bool v10) {
  PovrayJob job;
  job.povray = FindPovray();
  job.folder = dir;
  job.scene = scene;
  job.png = "alone.png";
  job.firstLanguage = v10;
  job.libraries = {dir, kPovrayIncludeFolder};
  std::vector<std::string> args = PovrayArguments(job);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::remove((dir + "/alone.png").c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// From V to the caption, as the run with a view less the same run without it, against
// POV-Ray's own time on the scene file the run leaves (which is the scene the view
// rendered: it has its viewpoint and light). False when the view adds more than 50 ms.
bool MeasurePreview(const std::string& dir) {
  if (FindPovray().empty()) {
    std::printf("\n--preview: povray is not installed\n");
    return false;
  }
  std::string coord = dir + "/profile.txt";
  WriteParseProfile(coord);
  struct PreviewCase {
    const char* name;
    std::string view;     // the viewpoint's and light's answers
    std::string objects;  // the keys that fill the object Bench, from the main menu
  };
  const PreviewCase cases[] = {
      {"sphere and turned box", "2 3 -9\n0 0.5 0\n1.333333\n\nl\n-6 12 -12\n",
       "a\ns\n0 2 0\n0.9\n\nc\n-1.6 -1.4 -1.2\n1.6 -0.8 1.2\n10 35 0\n\nq\n"},
      {kParseCase.name, "0 5 -40\n0 5 0\n1.333333\n\nl\n-20 30 -30\n",
       "c\n" + ConstructionKeys(kParseCase, coord) + "q\n"},
  };
  std::printf(
      "\n--preview, V to the caption against POV-Ray alone on the same file (best of 5):\n");
  std::printf("%-34s %-4s %10s %10s %9s  %s\n", "scene", "POV", "view s", "POV-Ray s", "added ms",
              "target");
  bool allMet = true;
  std::string session = dir + "/preview.txt", scene = dir + "/preview.pov";
  for (const PreviewCase& c : cases) {
    for (bool v10 : {true, false}) {
      std::string head =
          "f\nf\n" + scene + "\nq\na\nv\n" + c.view + "\nq\nf\no\nBench\nu\nq\n" + c.objects;
      std::vector<std::string> args = {Program(), "--preview"};
      if (!v10) args.insert(args.end(), {"--pov", "3.7"});
      double with = 1e9, without = 1e9, alone = 1e9;
      for (int run = 0; run < 5; ++run) {
        WriteText(session, head + "v\n\nx\n");
        with = std::min(with, Spawn(args, session).seconds);
        WriteText(session, head + "x\n");
        without = std::min(without, Spawn(args, session).seconds);
        alone = std::min(alone, PovrayAlone(dir, "preview.pov", v10));
      }
      double added = (with - without - alone) * 1000;
      bool met = alone > 0 && added <= 50;
      allMet = allMet && met;
      std::printf("%-34s %-4s %10.3f %10.3f %9.1f  %s\n", c.name, v10 ? "1.0" : "3.7",
                  with - without, alone, added, met ? "met" : "NOT met");
      std::fflush(stdout);
    }
  }
  for (const char* name :
       {"profile.txt", "preview.txt", "preview.pov", "preview.pov~", "preview.preview.png"}) {
    std::remove((dir + "/" + name).c_str());
  }
  std::printf("target (the view adds at most 50 ms to POV-Ray's time): %s\n",
              allMet ? "met" : "NOT met");
  return allMet;
}

int Drive(const std::string& self) {
  std::string dir = MakeTempDir();
  std::printf("%-24s %7s %8s %8s %8s %8s %8s %8s  %-9s %s\n", "case", "MB", "MB/s", "ref MB/s",
              "x ref", "copy MB/s", "x copy", "peak MiB", "output", "targets");
  bool allSame = true, allMet = true;
  std::vector<double> sizes = Sizes();
  std::vector<Row> rows;
  for (double size : sizes) {
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
      if (!Chosen(kCases[i].name)) continue;
      Row r = MeasureCase(i, size, self, dir, size == sizes.back());
      rows.push_back(r);
      bool met = TargetsMet(r);
      std::printf("%-24s %7.1f %8.0f %8.1f %7.1fx %9.0f %7.2fx %8.1f  %-9s %s\n", r.name.c_str(),
                  r.megabytes, r.megabytes / r.seconds, r.megabytes / r.refSeconds,
                  r.refSeconds / r.seconds, r.megabytes / r.copySeconds, r.seconds / r.copySeconds,
                  r.peakKiB / 1024.0, r.same ? "identical" : "DIFFERS", met ? "met" : "NOT met");
      std::fflush(stdout);
      allSame = allSame && r.same;
      allMet = allMet && met;
    }
  }
  std::printf(
      "\nMB/s: the program's scene file over the whole run, start-up and exit included\n"
      "x ref: the reference's time over the program's; x copy: the program's time over the\n"
      "time of copying its output into a new file in the same folder\n");
  std::printf("output: %s\n", allSame ? "every case identical to the reference" : "DIFFERS");
  std::printf("targets (>= 10x ref from 30 MB, <= 2x copy at 200 MB, < 16 MiB): %s\n",
              allMet ? "met" : "NOT met");
  std::fflush(stdout);
  PrintMesh2Rates(rows);
  PrintForms(rows);
  if (EnvInt("ONDREL_BENCH_PARSE", 1) != 0) MeasureParse(dir);
  if (EnvInt("ONDREL_BENCH_PREVIEW", 1) != 0) MeasurePreview(dir);
  rmdir(dir.c_str());
  return allSame ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --reference <case> <coordinate file> <scene file>
  if (argc == 5 && std::strcmp(argv[1], "--reference") == 0) {
    int index = std::atoi(argv[2]);
    if (index < 0 || index >= static_cast<int>(std::size(kCases))) return 2;
    return RunReference(index, argv[3], argv[4]);
  }
  // --copy <from> <to>
  if (argc == 4 && std::strcmp(argv[1], "--copy") == 0) return RunCopy(argv[2], argv[3]);
  std::string self = argc > 0 && std::strchr(argv[0], '/') != nullptr ? argv[0] : "/proc/self/exe";
  char resolved[4096];
  ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (n > 0) self.assign(resolved, static_cast<size_t>(n));
  return Drive(self);
}
