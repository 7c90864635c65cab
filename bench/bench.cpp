// The write speed of the mesh constructions: each one runs on a generated coordinate file
// large enough for hundreds of megabytes of scene text, once to /dev/null and once to a
// file, and so does the reference writer; the two files must be the same byte for byte.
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
int RunProgram(const BenchCase& c, const std::string& outPath, const std::string& scriptPath) {
  POVData data{};
  POVFile file;
  pd = &data;
  pf = &file;
  InitState();
  file.FileFormat = c.answers.dkb ? "DKB" : "POV";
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
  std::remove(coord.c_str());
  std::remove(programOut.c_str());
  std::remove(referenceOut.c_str());
  std::remove(script.c_str());
  return row;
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
    int index = argc == 7 ? std::atoi(argv[3]) : -1;
    if (index < 0 || index >= static_cast<int>(std::size(kCases))) return 2;
    if (std::strcmp(argv[2], "program") == 0) return RunProgram(kCases[index], argv[5], argv[6]);
    return RunReference(kCases[index], argv[4], argv[5]);
  }
  return Drive(argv[0]);
}
