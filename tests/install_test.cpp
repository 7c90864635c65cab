// The program as a system holds it: the manual page against --help, the files an install
// puts under its prefix and an uninstall takes away, the installed program at work, and the
// Debian package with its contents and control fields.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/ondrel.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Shell {
  int status = -1;
  std::string out;  // standard output and standard error, as they came
};

// Runs `command` with sh.
Shell RunShell(const std::string& command) {
  Shell result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

std::string Quoted(const std::string& word) {
  return "'" + word + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> LineSet(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  return {lines.begin(), lines.end()};
}

// ---- The manual page ----

// The page as `man` shows it, as plain text: no bold or underline, and the minus and hyphen
// signs groff may use for `\-` and `-` made ASCII again.
std::string RenderedManPage() {
  Shell shown = RunShell("groff -man -Tutf8 -P-cbou " + Quoted(ONDREL_MAN_PAGE));
  EXPECT_EQ(shown.status, 0) << shown.out;
  std::string text;
  for (size_t at = 0; at < shown.out.size();) {
    bool dash = shown.out.compare(at, 3, "\u2212") == 0 || shown.out.compare(at, 3, "\u2010") == 0;
    text += dash ? '-' : shown.out[at];
    at += dash ? 3 : 1;
  }
  return text;
}

// The page's sections by heading (a line that begins at the margin), each its lines.
std::map<std::string, std::vector<std::string>> ManSections(const std::string& page) {
  std::map<std::string, std::vector<std::string>> sections;
  std::string heading;
  for (const std::string& line : Lines(page)) {
    if (!line.empty() && line[0] != ' ') {
      heading = line;
      sections[heading];
    } else if (!heading.empty()) {
      sections[heading].push_back(line);
    }
  }
  return sections;
}

// The option a line names when it begins with one after `indent` blanks, with the name of
// its value if it takes one ("--pov VERSION"); "" for any other line.
std::string OptionOfLine(const std::string& line, size_t indent) {
  if (line.compare(0, indent + 2, std::string(indent, ' ') + "--") != 0) return "";
  auto nameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  };
  size_t end = indent + 2;
  while (end < line.size() && nameChar(line[end])) ++end;
  if (end == indent + 2 || (end < line.size() && line[end] != ' ')) return "";
  size_t value = end + 1;
  while (value < line.size() && line[value] >= 'A' && line[value] <= 'Z') ++value;
  if (value > end + 1 && (value == line.size() || line[value] == ' ')) end = value;
  return line.substr(indent, end - indent);
}

// The options `ondrel --help` lists, each as it stands there: "--pov VERSION".
std::vector<std::string> HelpOptions() {
  Shell help = RunShell(Quoted(ONDREL_BIN) + " --help");
  EXPECT_EQ(help.status, 0) << help.out;
  std::vector<std::string> options;
  for (const std::string& line : Lines(help.out)) {
    std::string option = OptionOfLine(line, 2);
    if (!option.empty()) options.push_back(option);
  }
  return options;
}

TEST(ManPage, RendersWithoutAWarning) {
  Shell groff = RunShell("groff -man -Tutf8 -ww -z " + Quoted(ONDREL_MAN_PAGE));
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.out, "");
  Shell man =
      RunShell("MANWIDTH=80 man --warnings -l " + Quoted(ONDREL_MAN_PAGE) + " 2>&1 >/dev/null");
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.out, "");
}

TEST(ManPage, HasTheSectionsOfACommandsPage) {
  std::map<std::string, std::vector<std::string>> sections = ManSections(RenderedManPage());
  for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS",
                              "ENVIRONMENT", "EXAMPLES", "SEE ALSO"}) {
    SCOPED_TRACE(heading);
    EXPECT_FALSE(sections[heading].empty());
  }
  std::string seeAlso;
  for (const std::string& line : sections["SEE ALSO"]) seeAlso += line;
  EXPECT_NE(seeAlso.find("povray(1)"), std::string::npos);
  // The footer names the version the program prints.
  bool footer = false;
  for (const auto& [heading, lines] : sections)
    footer = footer || heading.rfind("Ondrel " + std::string(kVersion) + " ", 0) == 0;
  EXPECT_TRUE(footer);
}

// The first example of the page: the lines of its first indented block, empty ones (Enter
// keys) included.
std::string FirstExample(const std::vector<std::string>& lines) {
  const std::string indent(14, ' ');
  std::string block;
  size_t blank = 0;  // empty lines not yet known to be inside the block
  for (const std::string& line : lines) {
    if (line.empty()) {
      blank += !block.empty();
    } else if (line.rfind(indent, 0) == 0) {
      block += std::string(blank, '\n') + line.substr(indent.size()) + "\n";
      blank = 0;
    } else if (!block.empty()) {
      break;
    }
  }
  return block;
}

TEST(ManPage, ExampleSessionWritesTheSceneItDescribes) {
  std::string session = FirstExample(ManSections(RenderedManPage())["EXAMPLES"]);
  ASSERT_NE(session.find("table.pov\n"), std::string::npos) << session;
  TempDir dir;
  RunResult run = RunSession(dir.path(), session);
  EXPECT_EQ(run.status, 0) << run.errors;
  std::string scene = ReadFile(dir.File("table.pov"));
  EXPECT_NE(scene.find("#declare Table = "), std::string::npos) << scene;
  EXPECT_NE(scene.find("   Cube      \n"), std::string::npos) << scene;
  EXPECT_NE(scene.find("      Table  \n"), std::string::npos) << scene;
}

TEST(ManPage, NamesEveryOptionOfHelpInSynopsisAndOptions) {
  std::vector<std::string> options = HelpOptions();
  ASSERT_NE(std::find(options.begin(), options.end(), "--help"), options.end())
      << "--help lists no --help";
  std::map<std::string, std::vector<std::string>> sections = ManSections(RenderedManPage());
  std::string synopsis;
  for (const std::string& line : sections["SYNOPSIS"]) synopsis += line + " ";
  // An option's entry begins a line at the indent of the section's text.
  std::set<std::string> entries;
  for (const std::string& line : sections["OPTIONS"]) {
    std::string option = OptionOfLine(line, 7);
    if (!option.empty()) entries.insert(option);
  }
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    EXPECT_NE(synopsis.find("[" + option + "]"), std::string::npos) << synopsis;
    EXPECT_EQ(entries.count(option), 1u);
  }
  // And the page describes no option the program does not have.
  for (const std::string& described : entries) {
    SCOPED_TRACE(described);
    EXPECT_NE(std::find(options.begin(), options.end(), described), options.end());
  }
}

// ---- The install ----

// Installs the build into `destdir` under `prefix`, as `make install PREFIX=prefix
// DESTDIR=destdir` does, and returns the paths its manifest lists. The one component of the
// install keeps the manifest apart from a user's install_manifest.txt.
std::set<std::string> InstallInto(const std::string& destdir, const std::string& prefix) {
  Shell install =
      RunShell("DESTDIR=" + Quoted(destdir) + " " + Quoted(ONDREL_CMAKE) + " --install " +
               Quoted(ONDREL_BUILD_DIR) + " --component ondrel --prefix " + Quoted(prefix));
  EXPECT_EQ(install.status, 0) << install.out;
  return LineSet(ReadFile(std::string(ONDREL_BUILD_DIR) + "/install_manifest_ondrel.txt"));
}

// What an install under `prefix` must hold, each with the file of the tree it copies ("" for
// the program, which the install may rewrite).
std::map<std::string, std::string> ExpectedInstall(const std::string& prefix) {
  std::string doc = prefix + "/share/doc/ondrel";
  std::map<std::string, std::string> files = {
      {prefix + "/bin/ondrel", ""},
      {prefix + "/share/man/man1/ondrel.1", ONDREL_MAN_PAGE},
      {doc + "/README.md", std::string(ONDREL_SOURCE_DIR) + "/README.md"},
  };
  for (const fs::directory_entry& entry : fs::directory_iterator(ONDREL_EXAMPLES)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".session" || ext == ".txt")
      files[doc + "/examples/" + entry.path().filename().string()] = entry.path().string();
  }
  return files;
}

// The regular files under `root`, as paths from it.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(entry.path().string().substr(root.size()));
  }
  return files;
}

TEST(Install, PutsEachFileUnderThePrefixAndUninstallTakesThemAway) {
  TempDir dest;
  const std::string prefix = "/opt/ondrel-test";
  std::map<std::string, std::string> expected = ExpectedInstall(prefix);
  std::set<std::string> manifest = InstallInto(dest.path(), prefix);
  std::set<std::string> expectedPaths;
  for (const auto& [path, source] : expected) expectedPaths.insert(path);
  EXPECT_EQ(manifest, expectedPaths);
  EXPECT_EQ(FilesUnder(dest.path()), expectedPaths);
  for (const auto& [path, source] : expected) {
    SCOPED_TRACE(path);
    if (!source.empty()) {
      EXPECT_EQ(ReadFile(dest.path() + path), ReadFile(source));
    }
  }
  struct stat program {};
  ASSERT_EQ(stat((dest.path() + prefix + "/bin/ondrel").c_str(), &program), 0);
  EXPECT_EQ(program.st_mode & 0777, 0755u);

  // Another program's file in the same folders stays; so do the folders themselves.
  const std::string stranger = prefix + "/bin/other";
  WriteFile(dest.path() + stranger, "#!/bin/sh\n");
  Shell uninstall =
      RunShell("DESTDIR=" + Quoted(dest.path()) + " " + Quoted(ONDREL_CMAKE) +
               " -DMANIFEST=" + Quoted(ONDREL_BUILD_DIR) + "/install_manifest_ondrel.txt" + " -P " +
               Quoted(ONDREL_SOURCE_DIR) + "/cmake/uninstall.cmake");
  EXPECT_EQ(uninstall.status, 0) << uninstall.out;
  EXPECT_EQ(FilesUnder(dest.path()), std::set<std::string>{stranger});
  EXPECT_FALSE(FileExists(dest.path() + prefix + "/share/doc/ondrel"));
  EXPECT_TRUE(FileExists(dest.path() + prefix + "/share/man/man1"));
}

// The component names of the install rules of a cmake_install.cmake and of the scripts of
// the subfolders it includes, as `cmake --install` walks them.
void InstallComponents(const std::string& script, std::vector<std::string>* components) {
  const std::string rule = "CMAKE_INSTALL_COMPONENT STREQUAL \"";
  const std::string include = "include(\"";
  for (const std::string& line : Lines(ReadFile(script))) {
    size_t at = line.find(rule);
    if (at != std::string::npos) {
      size_t name = at + rule.size();
      components->push_back(line.substr(name, line.find('"', name) - name));
    }
    at = line.find(include);
    if (at != std::string::npos && line.find("/cmake_install.cmake\")") != std::string::npos) {
      size_t path = at + include.size();
      InstallComponents(line.substr(path, line.find('"', path) - path), components);
    }
  }
}

// The tests install the one component; `make install` installs every rule, so every rule
// must be in that component for the two to be the same files.
TEST(Install, EveryRuleIsInTheComponentTheTestsInstall) {
  std::vector<std::string> components;
  InstallComponents(std::string(ONDREL_BUILD_DIR) + "/cmake_install.cmake", &components);
  EXPECT_GE(components.size(), 4u);
  for (const std::string& component : components) EXPECT_EQ(component, "ondrel");
}

// Copies the examples' sessions and coordinate files from `from` into `dir`/examples, where
// the sessions find them.
void CopyExamples(const std::string& from, const std::string& dir) {
  fs::create_directory(dir + "/examples");
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".session" || ext == ".txt")
      fs::copy_file(entry.path(), dir + "/examples/" + entry.path().filename().string());
  }
}

TEST(Install, InstalledProgramReplaysTheInstalledExamplesAsTheBuildTreeDoes) {
  TempDir dest;
  InstallInto(dest.path(), "/usr/local");
  const std::string program = dest.path() + "/usr/local/bin/ondrel";
  const std::string examples = dest.path() + "/usr/local/share/doc/ondrel/examples";
  Shell version = RunShell(Quoted(program) + " --version");
  EXPECT_EQ(version.out, "ondrel " + std::string(kVersion) + "\n");
  int sessions = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".session") continue;
    ++sessions;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    TempDir installedRun, buildRun;
    CopyExamples(examples, installedRun.path());
    CopyExamples(ONDREL_EXAMPLES, buildRun.path());
    std::string session = ReadFile(entry.path().string());
    RunResult installed = RunSessionOf(program, installedRun.path(), session);
    RunResult built = RunSession(buildRun.path(), session);
    EXPECT_EQ(installed.status, 0) << installed.errors;
    EXPECT_EQ(built.status, 0) << built.errors;
    std::string scene = ReadFile(installedRun.File("examples/" + name + ".pov"));
    EXPECT_NE(scene.find("#declare"), std::string::npos);
    EXPECT_EQ(scene, ReadFile(buildRun.File("examples/" + name + ".pov")));
    EXPECT_EQ(installed.screen, built.screen);
  }
  EXPECT_GE(sessions, 1);
}

// ---- The Debian package ----

struct DebEntry {
  std::string mode;   // "-rwxr-xr-x"
  std::string owner;  // "root/root"
  long long size = -1;
};

// The regular files of `dpkg-deb -c`, by path ("/usr/bin/ondrel"); `others` gets the modes of
// the entries that are no regular file.
std::map<std::string, DebEntry> DebFiles(const std::string& listing, std::set<char>* others) {
  std::map<std::string, DebEntry> files;
  for (const std::string& line : Lines(listing)) {
    std::istringstream fields(line);
    DebEntry entry;
    std::string date, time, path;
    fields >> entry.mode >> entry.owner >> entry.size >> date >> time >> path;
    if (entry.mode.empty()) continue;
    if (entry.mode[0] != '-') {
      others->insert(entry.mode[0]);
      continue;
    }
    files[path.substr(path.rfind("./", 0) == 0 ? 1 : 0)] = entry;
  }
  return files;
}

// The control fields of the package, by name.
std::map<std::string, std::string> ControlFields(const std::string& deb) {
  Shell control = RunShell("dpkg-deb -f " + Quoted(deb));
  EXPECT_EQ(control.status, 0) << control.out;
  std::map<std::string, std::string> fields;
  for (const std::string& line : Lines(control.out)) {
    size_t colon = line.find(": ");
    // Lines that begin with a blank continue the description.
    if (colon != std::string::npos && line[0] != ' ')
      fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

// The Debian packages that hold the shared libraries `program` names as needed.
std::set<std::string> PackagesOfNeededLibraries(const std::string& program) {
  std::map<std::string, std::string> found;  // library name to the path the loader takes
  for (const std::string& line : Lines(RunShell("ldd " + Quoted(program)).out)) {
    std::istringstream words(line);
    std::string name, arrow, path;
    words >> name >> arrow >> path;
    if (arrow == "=>") found[name] = path;
  }
  std::set<std::string> packages;
  for (const std::string& line : Lines(RunShell("readelf -d " + Quoted(program)).out)) {
    size_t open = line.find('[');
    if (line.find("(NEEDED)") == std::string::npos || open == std::string::npos) continue;
    std::string library = line.substr(open + 1, line.rfind(']') - open - 1);
    std::string path = found[library];
    SCOPED_TRACE(library + " at " + path);
    // With merged /usr, dpkg may know the library under /usr/lib rather than /lib.
    Shell owner = RunShell("dpkg -S " + Quoted(path));
    if (owner.status != 0) owner = RunShell("dpkg -S " + Quoted("/usr" + path));
    EXPECT_EQ(owner.status, 0) << owner.out;
    packages.insert(owner.out.substr(0, owner.out.find_first_of(":,")));
  }
  return packages;
}

TEST(Package, HoldsWhatTheInstallPutsUnderUsrWithItsControlFields) {
  TempDir dest, out;
  std::set<std::string> manifest = InstallInto(dest.path(), "/usr");
  Shell cpack = RunShell(Quoted(ONDREL_CPACK) + " --config " + Quoted(ONDREL_BUILD_DIR) +
                         "/CPackConfig.cmake -B " + Quoted(out.path()));
  ASSERT_EQ(cpack.status, 0) << cpack.out;
  std::string arch = RunShell("dpkg --print-architecture").out;
  arch.erase(arch.find_last_not_of('\n') + 1);
  const std::string deb = out.File("ondrel_" + std::string(kVersion) + "_" + arch + ".deb");
  ASSERT_TRUE(FileExists(deb)) << cpack.out;

  Shell listing = RunShell("dpkg-deb -c " + Quoted(deb));
  ASSERT_EQ(listing.status, 0) << listing.out;
  std::set<char> others;
  std::map<std::string, DebEntry> files = DebFiles(listing.out, &others);
  std::set<std::string> paths;
  for (const auto& [path, entry] : files) paths.insert(path);
  EXPECT_EQ(paths, manifest);
  EXPECT_EQ(others, std::set<char>{'d'}) << listing.out;
  for (const auto& [path, entry] : files) {
    SCOPED_TRACE(path);
    EXPECT_EQ(entry.owner, "root/root");
    EXPECT_EQ(entry.mode, path == "/usr/bin/ondrel" ? "-rwxr-xr-x" : "-rw-r--r--");
    std::error_code missing;
    EXPECT_EQ(entry.size, static_cast<long long>(fs::file_size(dest.path() + path, missing)));
  }

  std::map<std::string, std::string> control = ControlFields(deb);
  EXPECT_EQ(control["Package"], "ondrel");
  EXPECT_EQ(control["Version"], kVersion);
  EXPECT_EQ(control["Architecture"], arch);
  EXPECT_EQ(control["Recommends"], "povray");
  // Depends is what dpkg-shlibdeps finds: each package of a needed library (at the version
  // the program was linked against, where the library's package says), and nothing else.
  std::set<std::string> depends;
  std::stringstream entries(control["Depends"]);
  for (std::string item; std::getline(entries, item, ',');) {
    item.erase(0, item.find_first_not_of(' '));
    depends.insert(item.substr(0, item.find(' ')));
  }
  EXPECT_EQ(depends, PackagesOfNeededLibraries(dest.path() + "/usr/bin/ondrel"));
  EXPECT_NE(depends.count("libedit2"), 0u) << control["Depends"];
}

}  // namespace
