// The write speed of the mesh constructions: each one runs on a generated coordinate file
// large enough for hundreds of megabytes of scene text, once to /dev/null and once to a
// file, and so does the reference writer; the two files must be the same byte for byte.
// Then the same surfaces written as POV 1.0 triangles and as POV 3.7 mesh2 blocks (size,
// speed, memory), and POV-Ray 3.7 parsing a 100,000-triangle smooth sweep in both forms.
//
//   ondrel_bench            every construction, about ONDREL_BENCH_MB (200) MB each
//
// Each figure is the best of a few runs (the program's of 5, the reference's to /dev/null
// of 3): a machine shared with other work only ever slows a run down.
// Every run is a process of its own (this program started again with --run), so that its
// peak memory is its own. Exit status 1 when any output differs from the reference's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/ondrel.h"
#include "bench/reference.h"
#include "console/console.h"
#include "construct/construct.h"
#include "odlib/odlib.h"

extern char** environ;

namespace {

// ---- the cases ----

struct BenchCase {
  const char* name;
  MeshAnswers answers;
  double bytesPerNode;  // scene bytes per coordinate file line, to size the file
};

constexpr int kSegments = 360;
constexpr int kProgramRuns = 5;
constexpr int kReferenceRuns = 3;

const BenchCase kCases[] = {
    {"sweep flat",
     {Construction::Sweep, true, 360, kSegments, 0, false, 0, 0, 0, 0, false},
     kSegments * 2 * 136.0},
    {"sweep smooth",
     {Construction::Sweep, false, 360, kSegments, 1, false, 0, 0, 0, 0, false},
     kSegments * 2 * 202.0},
    {"polygon fan, first node",
     {Construction::PolyFirstNode, false, 0, 0, 0, false, 2.5, 0, 0, 0, true},
     130},
    {"polygon fan, centre", {Construction::PolyCentre, true, 0, 0, 0, true, 0, 0, 0, 0, true}, 135},
    {"extrusion 2D", {Construction::Extrude, false, 0, 0, 0, false, 0, 10, -10, 0, true}, 250},
    {"extrusion 3D", {Construction::Extrude, true, 0, 0, 0, true, 0, 0, 0, -25.5, true}, 270},
};

// The smooth sweep POV-Ray parses both ways: 500 bands of 100 segments, 100,000 triangles.
constexpr long kParseProfilePoints = 501;
const BenchCase kParseCase{"sweep smooth, 100,000 triangles",
                           {Construction::Sweep, false, 360, 100, 1, false, 0, 0, 0, 0, false},
                           0};

// The typed answers of the case's dialogue, the final key included.
std::string Script(const BenchCase& c, const std::string& coordFile) {
  const MeshAnswers& a = c.answers;
  std::string close = a.close ? "y\n" : "n\n";
  char numbers[128];
  switch (a.kind) {
    case Construction::Sweep:
      std::snprintf(numbers, sizeof numbers, "%Lg\n%d\n%d\n", a.arc, a.seg, a.smooth);
      return coordFile + "\n" + numbers + "\n";
    case Construction::PolyFirstNode:
    case Construction::PolyCentre: {
      std::string first = a.kind == Construction::PolyFirstNode ? "y\n" : "n\n";
      std::snprintf(numbers, sizeof numbers, "%.17g\n", a.zPlane);
      std::string depth = a.is3D ? "y\n" : std::string("n\n") + numbers;
      return coordFile + "\n" + first + depth + close + "\n";
    }
    case Construction::Extrude:
      if (a.is3D) {
        std::snprintf(numbers, sizeof numbers, "y\n%.17g\n", a.zRel);
      } else {
        std::snprintf(numbers, sizeof numbers, "n\n%.17g\n%.17g\n", a.zTop, a.zBottom);
      }
      return coordFile + "\n" + numbers + close;
  }
  return "";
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

// A wavy outline about a centre away from the origin, in a file's usual mixed forms.
void WriteOutline(std::FILE* f, long nodes, bool is3D) {
  std::fprintf(f, "/* outline */\n");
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

void WriteCoordFile(const BenchCase& c, const std::string& path, double megabytes) {
  long nodes = static_cast<long>(megabytes * 1e6 / c.bytesPerNode) + 2;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(2);
  }
  if (c.answers.kind == Construction::Sweep) {
    WriteProfile(f, nodes);
  } else {
    WriteOutline(f, nodes, c.answers.is3D);
  }
  std::fclose(f);
}

// ---- one run, in its own process ----

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void RunConstruction(Construction kind) {
  switch (kind) {
    case Construction::Sweep:
      ConstSweep();
      break;
    case Construction::PolyFirstNode:
    case Construction::PolyCentre:
      ConstPoly();
      break;
    case Construction::Extrude:
      ConstExt();
      break;
  }
}

// The program's construction with the scene file open on `outPath` and an object started;
// prints the seconds it took.
// `level` is "" for the case's own scene file type, else the POV level to write ("1.0", "3.7").
int RunProgram(const BenchCase& c, const std::string& outPath, const std::string& scriptPath,
               const std::string& level) {
  POVData data{};
  POVFile file;
  pd = &data;
  pf = &file;
  InitState();
  file.FileFormat = c.answers.dkb && level.empty() ? "DKB" : "POV";
  if (!level.empty()) file.PovLevel = level;
  file.FileName = outPath;
  file.FileStat = "ON";
  file.Object = "Bench";
  file.ObjStat = "ON";
  int inFd = open(scriptPath.c_str(), O_RDONLY);
  int screenFd = open("/dev/null", O_WRONLY);
  if (inFd < 0 || screenFd < 0 || !file.out.Open(outPath)) return 2;
  Console console(inFd, screenFd);
  con = &console;
  auto start = std::chrono::steady_clock::now();
  RunConstruction(c.answers.kind);
  std::string err;
  bool whole = file.out.Close(&err);
  double seconds = Seconds(start);
  con = nullptr;
  if (!whole) {
    std::fprintf(stderr, "%s: %s\n", outPath.c_str(), err.c_str());
    return 2;
  }
  std::printf("%.6f 0\n", seconds);
  return 0;
}

// The reference writer on the same file; prints the seconds and the triangles written.
int RunReference(const BenchCase& c, const std::string& coordFile, const std::string& outPath) {
  std::FILE* in = std::fopen(coordFile.c_str(), "r");
  std::FILE* out = std::fopen(outPath.c_str(), "w");
  if (in == nullptr || out == nullptr) return 2;
  auto start = std::chrono::steady_clock::now();
  long triangles = ReferenceMesh(c.answers, in, out);
  bool whole = std::fclose(out) == 0;
  double seconds = Seconds(start);
  std::fclose(in);
  if (!whole) return 2;
  std::printf("%.6f %ld\n", seconds, triangles);
  return 0;
}

// ---- the driver ----

struct RunResult {
  double seconds = 0;
  long triangles = 0;
  long peakKiB = 0;
};

// Starts this program again with `args` and reads back its one line of results.
RunResult Spawn(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  char line[256] = {};
  size_t got = 0;
  for (ssize_t n; (n = read(pipeFds[0], line + got, sizeof line - 1 - got)) > 0;) {
    got += static_cast<size_t>(n);
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  RunResult result;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(line, "%lf %ld", &result.seconds, &result.triangles) != 2) {
    std::fprintf(stderr, "run failed: %s ...\n", args[2].c_str());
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

struct Row {
  std::string name;
  double megabytes, triangles;
  double nullRate, fileRate, refNullRate, refFileRate;  // MB/s
  long peakKiB;
  bool same;
  // The same surface as POV 1.0 triangles and as a POV 3.7 mesh2 block.
  double pov10MB, pov37MB, pov10Rate, pov37Rate;  // MB, MB/s to /dev/null
  long pov37PeakKiB;
};

Row MeasureCase(int index, const std::string& self, const std::string& dir, double megabytes) {
  const BenchCase& c = kCases[index];
  std::string coord = dir + "/coords.txt";
  std::string programOut = dir + "/program.out";
  std::string referenceOut = dir + "/reference.out";
  std::string script = dir + "/script.txt";
  WriteCoordFile(c, coord, megabytes);
  std::FILE* typed = std::fopen(script.c_str(), "w");
  std::fputs(Script(c, coord).c_str(), typed);
  std::fclose(typed);
  std::string which = std::to_string(index);
  // The best of several runs: a shared machine only ever slows a run down.
  auto best = [&](int runs, const char* writer, const std::string& out) {
    RunResult best;
    for (int i = 0; i < runs; ++i) {
      RunResult r = Spawn({self, "--run", writer, which, coord, out, script});
      if (i == 0 || r.seconds < best.seconds) best.seconds = r.seconds;
      best.triangles = r.triangles;
      best.peakKiB = std::max(best.peakKiB, r.peakKiB);
    }
    return best;
  };
  RunResult programNull = best(kProgramRuns, "program", "/dev/null");
  RunResult programFile = best(kProgramRuns, "program", programOut);
  RunResult referenceNull = best(kReferenceRuns, "reference", "/dev/null");
  RunResult referenceFile = best(1, "reference", referenceOut);
  Row row;
  row.name = c.name;
  double bytes = static_cast<double>(FileSize(referenceOut));
  row.megabytes = bytes / 1e6;
  row.triangles = static_cast<double>(referenceFile.triangles);
  row.nullRate = row.megabytes / programNull.seconds;
  row.fileRate = row.megabytes / programFile.seconds;
  row.refNullRate = row.megabytes / referenceNull.seconds;
  row.refFileRate = row.megabytes / referenceFile.seconds;
  row.peakKiB = std::max(programNull.peakKiB, programFile.peakKiB);
  row.same = SameFiles(programOut, referenceOut);
  RunResult pov10 = best(kProgramRuns, "pov10", "/dev/null");
  best(1, "pov10", programOut);
  row.pov10MB = static_cast<double>(FileSize(programOut)) / 1e6;
  RunResult pov37 = best(kProgramRuns, "pov37", "/dev/null");
  RunResult pov37File = best(1, "pov37", programOut);
  row.pov37MB = static_cast<double>(FileSize(programOut)) / 1e6;
  row.pov10Rate = row.pov10MB / pov10.seconds;
  row.pov37Rate = row.pov37MB / pov37.seconds;
  row.pov37PeakKiB = std::max(pov37.peakKiB, pov37File.peakKiB);
  std::remove(coord.c_str());
  std::remove(programOut.c_str());
  std::remove(referenceOut.c_str());
  std::remove(script.c_str());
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

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) std::exit(2);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// The 100,000-triangle smooth sweep written both ways and parsed by POV-Ray: the 1.0 file in
// its 1.0 mode, the mesh2 file in its own language. False when a target is not met.
bool MeasureParse(const std::string& self, const std::string& dir) {
  std::string coord = dir + "/profile.txt", script = dir + "/script.txt";
  std::FILE* f = std::fopen(coord.c_str(), "w");
  if (f == nullptr) std::exit(2);
  for (long i = 0; i < kParseProfilePoints; ++i) {
    double h = static_cast<double>(i) * 0.02;
    std::fprintf(f, "%.4f %.5f\n", h, 3.5 + 2.25 * std::sin(static_cast<double>(i) * 0.03));
  }
  std::fclose(f);
  WriteText(script, Script(kParseCase, coord));
  std::string mesh10 = dir + "/mesh10.inc", mesh37 = dir + "/mesh37.inc";
  Spawn({self, "--run", "pov10", "parse", coord, mesh10, script});
  Spawn({self, "--run", "pov37", "parse", coord, mesh37, script});
  WriteText(dir + "/scene10.pov",
            "#include \"colors.inc\"\ncamera { location < 0 5 -30 > look_at < 0 5 0 > }\n"
            "object { union {\n#include \"mesh10.inc\"\n} texture { color White } }\n");
  WriteText(dir + "/scene37.pov",
            "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
            "camera { location <0, 5, -30> look_at <0, 5, 0> }\n"
            "object {\n#include \"mesh37.inc\"\n pigment { color rgb 1 } }\n");
  // What POV-Ray takes before any mesh: a scene of one sphere.
  WriteText(dir + "/empty.pov",
            "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n"
            "camera { location <0, 5, -30> look_at <0, 5, 0> }\n"
            "sphere { <0, 5, 0>, 1 pigment { color rgb 1 } }\n");
  ParseResult empty = PovrayParse(dir, "empty.pov", false);
  ParseResult v10 = PovrayParse(dir, "scene10.pov", true);
  ParseResult v37 = PovrayParse(dir, "scene37.pov", false);
  double mb10 = static_cast<double>(FileSize(mesh10)) / 1e6;
  double mb37 = static_cast<double>(FileSize(mesh37)) / 1e6;
  if (v10.seconds < 0 || v37.seconds < 0) {
    std::printf("\nPOV-Ray parse: povray did not run or did not parse (files kept in %s)\n",
                dir.c_str());
    return false;
  }
  for (const char* name : {"profile.txt", "script.txt", "mesh10.inc", "mesh37.inc", "scene10.pov",
                           "scene37.pov", "empty.pov"}) {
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

int Drive(const std::string& self) {
  const char* env = std::getenv("ONDREL_BENCH_MB");
  double megabytes = env != nullptr && *env != '\0' ? std::atof(env) : 200;
  std::string dir = MakeTempDir();
  std::printf("%-24s %8s %9s %10s %10s %10s %8s %8s %7s %8s  %s\n", "case", "MB", "Mtri",
              "MB/s null", "MB/s file", "Mtri/s", "ref MB/s", "ratio", "file x", "peak MiB",
              "output");
  std::vector<Row> rows;
  for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
    Row r = MeasureCase(i, self, dir, megabytes);
    std::printf("%-24s %8.1f %9.3f %10.0f %10.0f %10.2f %8.1f %7.1fx %6.1fx %8.1f  %s\n",
                r.name.c_str(), r.megabytes, r.triangles / 1e6, r.nullRate, r.fileRate,
                r.triangles / 1e6 / (r.megabytes / r.nullRate), r.refNullRate,
                r.nullRate / r.refNullRate, r.fileRate / r.refFileRate, r.peakKiB / 1024.0,
                r.same ? "identical" : "DIFFERS");
    std::fflush(stdout);
    rows.push_back(r);
  }
  std::printf("\nThe same surfaces as POV 1.0 triangles and as one POV 3.7 mesh2 block:\n");
  std::printf("%-24s %8s %8s %7s %10s %10s %9s %8s  %s\n", "case", "1.0 MB", "3.7 MB", "smaller",
              "1.0 MB/s", "3.7 MB/s", "surface x", "peak MiB", "targets");
  bool targets37 = true;
  for (const Row& r : rows) {
    double smaller = r.pov10MB / r.pov37MB;
    bool met = r.pov37Rate >= r.pov10Rate && smaller >= 3 && r.pov37PeakKiB < 16 * 1024;
    targets37 = targets37 && met;
    // How much sooner the same surface is written as mesh2.
    double surface = (r.pov10MB / r.pov10Rate) / (r.pov37MB / r.pov37Rate);
    std::printf("%-24s %8.1f %8.1f %6.1fx %10.0f %10.0f %8.1fx %8.1f  %s\n", r.name.c_str(),
                r.pov10MB, r.pov37MB, smaller, r.pov10Rate, r.pov37Rate, surface,
                r.pov37PeakKiB / 1024.0, met ? "met" : "NOT met");
  }
  std::printf("targets (3.7 MB/s >= 1.0 MB/s to /dev/null, >= 3x smaller, < 16 MiB): %s\n",
              targets37 ? "met" : "NOT met");
  std::fflush(stdout);
  MeasureParse(self, dir);
  rmdir(dir.c_str());
  bool allSame = true;
  bool targets = true;
  for (const Row& r : rows) {
    allSame = allSame && r.same;
    targets = targets && r.nullRate >= 500 && r.nullRate / r.refNullRate >= 10 &&
              r.peakKiB < 16 * 1024 && r.megabytes >= 200;
  }
  std::printf(
      "\nratio: program MB/s over reference MB/s to /dev/null; file x: the same to a file\n");
  std::printf("output: %s\n", allSame ? "every case identical to the reference" : "DIFFERS");
  std::printf("targets (>= 200 MB, >= 500 MB/s to /dev/null, >= 10x reference, < 16 MiB): %s\n",
              targets ? "met" : "NOT met");
  return allSame ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --run program|reference <case> <coordinate file> <scene file> <typed answers>
  if (argc >= 2 && std::strcmp(argv[1], "--run") == 0) {
    bool parse = argc == 7 && std::strcmp(argv[3], "parse") == 0;
    int index = argc == 7 ? std::atoi(argv[3]) : -1;
    if (parse) {
      int level = std::strcmp(argv[2], "pov37") == 0 ? 37 : 10;
      return RunProgram(kParseCase, argv[5], argv[6], level == 37 ? "3.7" : "1.0");
    }
    if (index < 0 || index >= static_cast<int>(std::size(kCases))) return 2;
    if (std::strcmp(argv[2], "program") == 0)
      return RunProgram(kCases[index], argv[5], argv[6], "");
    if (std::strcmp(argv[2], "pov10") == 0)
      return RunProgram(kCases[index], argv[5], argv[6], "1.0");
    if (std::strcmp(argv[2], "pov37") == 0)
      return RunProgram(kCases[index], argv[5], argv[6], "3.7");
    return RunReference(kCases[index], argv[4], argv[5]);
  }
  return Drive(argv[0]);
}
