// The scene viewed with --preview: the picture of the scene as it stands against POV-Ray's
// own render of the finished file, the scene file left as it would be, the camera and light
// a picture adds, the errors, and the picture on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "preview/png_pixels.h"
#include "preview/terminal_picture.h"
#include "render/povray.h"
#include "support/harness.h"

namespace {

// Sets an environment variable for the programs a test starts, and puts it back.
class ScopedEnv {
 public:
  // The name is kept as a pointer, not a copy, so the text it points to must outlive this object,
  // as the string literals passed in these tests do. The value needs no such care, because setenv
  // copies it into the environment.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    // Unset and empty are told apart: a variable that held "" is set back to "", while one that
    // did not exist is removed again.
    had_ = old != nullptr;
    // Copied before setenv runs, because the text getenv points to may change or go away once the
    // environment is modified.
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Objects in one scope are destroyed in reverse order, so two of them for the same name unwind
  // to the value before the first. A program inherits the environment as it stands when it is
  // started, so the object must be made before the session it is meant for.
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, perhaps over a value set in between.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Which pixels are not the background (black).
std::vector<bool> Silhouette(const unsigned char* px, int width, int height, int stride) {
  // The mask holds one flag per pixel, row after row, so pixel (x, y) is at y * width + x, the
  // index FarDifferences and TouchesBorder use. `stride` is the number of bytes from one pixel to
  // the next and leaves no mark on the mask, so pictures of different formats can be compared.
  std::vector<bool> mask(static_cast<size_t>(width) * height);
  for (int i = 0; i < width * height; ++i) {
    const unsigned char* p = px + static_cast<size_t>(i) * stride;
    // One channel above zero is enough, so a dark but not wholly black side still belongs to the
    // silhouette. Only the first three bytes of a pixel are read, which leaves alpha out.
    mask[static_cast<size_t>(i)] = p[0] > 0 || p[1] > 0 || p[2] > 0;
  }
  return mask;
}

// Four bytes a pixel, as ReadPng delivers them.
std::vector<bool> Silhouette(const Pixels& pixels) {
  return Silhouette(pixels.rgba.data(), pixels.width, pixels.height, 4);
}

// Three bytes a pixel, as the render holds them.
std::vector<bool> Silhouette(const Picture& picture) {
  return Silhouette(picture.rgb.data(), picture.width, picture.height, 3);
}

// The pixels where the two differ with no pixel of the same value next to them in the other:
// not a difference of an edge's rounding.
int FarDifferences(const std::vector<bool>& a, const std::vector<bool>& b, int width, int height) {
  // Example of one row: `a` is set up to x = 10 and `b` up to x = 13. At 13 the neighbour 14 in
  // `b` is clear as in `a`, so it passes as rounding; 11 and 12 see only set pixels in `b` and
  // count, which gives 2. Had `b` ended at 11, the row would give 0.
  int far = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool mine = a[static_cast<size_t>(y) * width + x];
      if (mine == b[static_cast<size_t>(y) * width + x]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          int nx = x + dx, ny = y + dy;
          // Neighbours beyond the picture are skipped, so a corner pixel has three to look at. The
          // pixel itself is among the nine tried but cannot match, since the two masks were just
          // found to differ there.
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          near = b[static_cast<size_t>(ny) * width + nx] == mine;
        }
      }
      far += !near;
    }
  }
  return far;
}

int Count(const std::vector<bool>& mask) {
  int n = 0;
  for (bool b : mask) n += b;
  return n;
}

// True if a set pixel lies in the first or last row or column, a sign that the camera cuts
// something off. Both sizes must be at least 1, or the indexes of the last row and column would
// wrap.
bool TouchesBorder(const std::vector<bool>& mask, int width, int height) {
  for (int x = 0; x < width; ++x) {
    if (mask[static_cast<size_t>(x)] || mask[static_cast<size_t>(height - 1) * width + x])
      return true;
  }
  for (int y = 0; y < height; ++y) {
    if (mask[static_cast<size_t>(y) * width] || mask[static_cast<size_t>(y) * width + width - 1])
      return true;
  }
  return false;
}

// `pixels` has the silhouette of POV-Ray's own render of scene.pov in `dir` at its size,
// within a pixel at the edges, and the silhouette covers a real part of the picture.
void ExpectPovraysSilhouette(const Pixels& pixels, const std::string& dir, PovLanguage language) {
  // Rendered at the size of `pixels`, because the two masks are compared index by index and must
  // have the same length.
  PovRender own = RenderPov(dir, "scene.pov", pixels.width, pixels.height, language);
  // A failed ASSERT leaves this helper only: the silhouettes are then not compared, and the
  // calling test is marked failed but goes on.
  ASSERT_EQ(own.fault, "") << own.log;
  std::vector<bool> mine = Silhouette(pixels), theirs = Silhouette(own.picture);
  // Two black pictures would agree perfectly, so the render must show something: at 640 by 400
  // more than 5,120 pixels.
  EXPECT_GT(Count(theirs), pixels.width * pixels.height / 50);
  // Asked in both directions, because one is not enough. A lone lit pixel in `theirs` has black
  // neighbours there, so seen from a black `mine` it passes as rounding; seen from `theirs` it
  // finds no lit pixel in `mine` and counts.
  EXPECT_EQ(FarDifferences(mine, theirs, pixels.width, pixels.height), 0);
  EXPECT_EQ(FarDifferences(theirs, mine, pixels.width, pixels.height), 0);
}

// From the main menu: opens `scene`, adds a viewpoint of aspect 1.6 and a light, starts the
// object Thing; back in the main menu.
std::string OpenWithViewAndLight(const std::string& scene) {
  // The keys are typed blind, one answer a line, with an empty line for the pause after a form.
  // They must stay in step with the program's prompts: one question more or less shifts the
  // answers that follow. The aspect of 1.6 is what makes the picture 640 by 400.
  return "f\nf\n" + scene +
         "\nq\n"
         "a\nv\n2 3 -9\n0 0.5 0\n1.6\n\n"
         "l\n-6 12 -12\n\n"
         "q\nf\no\nThing\nu\nq\n";
}

// A sphere and a turned box in the open object; back in the main menu.
const std::string kSphereAndTurnedBox =
    "a\ns\n0 2 0\n0.9\n\n"
    "c\n-1.6 -1.4 -1.2\n1.6 -0.8 1.2\n10 35 0\n\n"
    "q\n";

// The empty line answers the "Press Enter to Return" prompt under the picture; without it the next
// key would be taken by that prompt.
const std::string kView = "v\n\n";

struct Language {
  std::string what;
  std::vector<std::string> args;
  std::string toType;  // keys from the main menu that set the scene file type
  // The language the comparison render is read in. For the DKB row it is 3.7, because that test
  // writes the session again as a POV 3.7 file before rendering it.
  PovLanguage render;
};

// The DKB row starts with the same arguments as the first one and switches by keys, which have to
// be typed before the session opens its scene file.
const std::vector<Language> kLanguages = {
    {"POV 1.0", {"--preview"}, "", PovLanguage::V10},
    {"POV 3.7", {"--preview", "--pov", "3.7"}, "", PovLanguage::V37},
    {"DKB", {"--preview"}, "p\nt\nq\n", PovLanguage::V37},
};

// The same session runs twice, with and without the view keys, and the two scene files must be
// equal byte for byte. The picture of the first run is then held against a render of the file the
// second one finished.
TEST(PreviewRender, ThePictureOfAnOpenObjectIsTheFinishedSceneAndTheFileIsUntouched) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  for (const Language& lang : kLanguages) {
    SCOPED_TRACE(lang.what);
    TempDir dir;
    std::string body = OpenWithViewAndLight("scene.pov") + kSphereAndTurnedBox;
    RunResult viewed = RunSession(dir.path(), lang.toType + body + kView + "x\n", lang.args);
    ASSERT_EQ(viewed.status, 0) << viewed.errors;
    std::string scene = ReadFile(dir.File("scene.pov"));
    // The message is looked for together with the blank lines and the prompt around it, so an
    // extra line about a missing viewpoint or light would fail here. On failure the last 2,000
    // characters of the screen are shown.
    EXPECT_NE(viewed.screen.find("\nPicture scene.preview.png written\n\nPress Enter to Return: "),
              std::string::npos)
        << viewed.screen.substr(viewed.screen.size() > 2000 ? viewed.screen.size() - 2000 : 0);
    EXPECT_FALSE(FileExists(dir.File("scene.png")));
    // Moved out of the way so that the second session starts, like the first, in a folder without
    // scene.pov.
    std::filesystem::rename(dir.File("scene.pov"), dir.File("viewed.pov"));
    RunResult plain = RunSession(dir.path(), lang.toType + body + "x\n", lang.args);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(scene, ReadFile(dir.File("scene.pov")));

    Pixels pixels;
    std::string err;
    ASSERT_TRUE(ReadPng(dir.File("scene.preview.png"), &pixels, &err)) << err;
    // 640 divided by the viewpoint's aspect of 1.6 gives the 400 rows.
    EXPECT_EQ(pixels.width, 640);
    EXPECT_EQ(pixels.height, 400);
    // The DKB file's picture is that of the same session written as a POV 3.7 file.
    if (lang.what == "DKB") {
      // RenderPov reads scene.pov, so the DKB file has to make way for the one the next session
      // writes. That session leaves out toType and so stays with the type its arguments name.
      std::filesystem::remove(dir.File("scene.pov"));
      ASSERT_EQ(RunSession(dir.path(), body + "x\n", {"--pov", "3.7"}).status, 0);
    }
    ExpectPovraysSilhouette(pixels, dir.path(), lang.render);
  }
}

TEST(PreviewRender, ADkbSweepIsInTheTwin) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  TempDir dir;
  // The session runs in the temporary folder and names the coordinate file without a path, so a
  // copy must lie there.
  WriteFile(dir.File("vase.txt"), ReadFile(std::string(ONDREL_EXAMPLES) + "/vase.txt"));
  std::string body = OpenWithViewAndLight("scene.pov") + "c\ns\nvase.txt\n360\n24\n1\n\nq\n";
  // The type is switched to DKB for the viewed run only. The same body is typed again below with
  // POV 3.7 chosen by argument, and that file is what the picture is compared with.
  RunResult viewed = RunSession(dir.path(), "p\nt\nq\n" + body + kView + "x\n", {"--preview"});
  ASSERT_EQ(viewed.status, 0) << viewed.errors;
  Pixels pixels;
  std::string err;
  ASSERT_TRUE(ReadPng(dir.File("scene.preview.png"), &pixels, &err)) << err;
  ASSERT_EQ(RunSession(dir.path(), body + "x\n", {"--pov", "3.7"}).status, 0);
  ExpectPovraysSilhouette(pixels, dir.path(), PovLanguage::V37);
}

// The keys add neither viewpoint nor light, so the picture must supply both and report both. With
// no aspect given it comes out at 640 by 480.
TEST(PreviewRender, WithoutViewpointOrLightThePictureTakesInEverythingAndSaysSo) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  struct Row {
    std::string what;
    std::vector<std::string> args;
    std::string objects;
  };
  TempDir dir;
  WriteFile(dir.File("vase.txt"), "0 0\n0 1.0\n0.4 1.4\n1.2 1.6\n2.5 1.1\n3.4 0.8\n3.6 1.0\n");
  WriteFile(dir.File("star.txt"), ReadFile(std::string(ONDREL_EXAMPLES) + "/star.txt"));
  std::vector<Row> rows = {
      {"a sphere and a box far apart",
       {"--preview"},
       "a\ns\n40 2 0\n6\n\nc\n-30 -5 -2\n-22 5 2\n0 0 0\n\nq\n"},
      {"a 3.7 smooth sweep", {"--preview", "--pov", "3.7"}, "c\ns\nvase.txt\n360\n24\n1\n\nq\n"},
      // Blocks whose points are written as the coordinate file has them.
      {"a 3.7 extrusion and polygon",
       {"--preview", "--pov", "3.7"},
       "c\ne\nstar.txt\nn\n0.5\n-0.5\ny\np\nstar.txt\nn\nn\n-0.5\ny\n\nq\n"},
      {"a 1.0 extrusion and polygon",
       {"--preview"},
       "c\ne\nstar.txt\nn\n0.5\n-0.5\ny\np\nstar.txt\nn\nn\n-0.5\ny\n\nq\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one folder, so the picture of the row before has to go: otherwise a run that
    // wrote none would be judged by the old one.
    std::filesystem::remove(dir.File("scene.preview.png"));
    RunResult run = RunSession(
        dir.path(), "f\nf\nscene.pov\no\nThing\nu\nq\n" + row.objects + kView + "x\n", row.args);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.screen.find("\nPicture scene.preview.png written\n"
                              "No viewpoint yet: the picture looks at everything from the front\n"
                              "No light yet: the picture is lit from the camera\n"
                              "\nPress Enter to Return: "),
              std::string::npos);
    // The borrowed camera and light belong to the picture alone; finding either word in the scene
    // file would mean that viewing had changed it.
    EXPECT_EQ(ReadFile(dir.File("scene.pov")).find("camera"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("scene.pov")).find("light_source"), std::string::npos);
    Pixels pixels;
    std::string err;
    ASSERT_TRUE(ReadPng(dir.File("scene.preview.png"), &pixels, &err)) << err;
    ASSERT_EQ(pixels.width, 640);
    ASSERT_EQ(pixels.height, 480);
    std::vector<bool> mask = Silhouette(pixels);
    // The two checks hold the camera's distance from both sides: nothing may reach the edge, yet
    // more than 3,072 of the 307,200 pixels must be covered. The far-apart sphere and box of the
    // first row make this hard for a camera that looks at one object.
    EXPECT_FALSE(TouchesBorder(mask, 640, 480));
    EXPECT_GT(Count(mask), 640 * 480 / 100);
  }
}

// A povray that refuses every scene as POV-Ray does a bad one.
void WriteRefusingPovray(const std::string& dir) {
  WriteFile(dir + "/povray",
            "#!/bin/sh\n"
            "echo 'Persistence of Vision(tm) Ray Tracer Version 3.7'\n"
            "echo 'Parsing Options'\n"
            "echo 'File: scene.pov  Line: 12'\n"
            "echo 'File Context (5 lines):'\n"
            "echo 'sphere { <0, 0, 0>, 1'\n"
            "echo 'Parse Error: No matching } in sphere, undeclared identifier found instead'\n"
            "echo 'Fatal error in parser: Cannot parse input.'\n"
            "exit 1\n");
  // Without the execute bit a search along PATH would not run the script.
  chmod((dir + "/povray").c_str(), 0755);
}

TEST(PreviewErrors, EachIsShownUnderTheHeadingAndTheRunGoesOn) {
  const std::string heading =
      "╔════════════════════════════════════════════════════════╗\n"
      "║                       View Scene                       ║\n"
      "╚════════════════════════════════════════════════════════╝\n\n";
  TempDir dir;
  TempDir tools;
  WriteRefusingPovray(tools.path());
  // Opens the scene file and returns to the main menu without an object, so the view gets as far
  // as looking for povray.
  const std::string withFile = "f\nf\nscene.pov\nq\n";
  struct Row {
    std::string what;
    std::string path;  // PATH of the run
    std::string before;
    std::string shown;
  };
  // The last row fixes which lines of the fake povray's output reach the user: the version banner
  // at the top and the "Fatal error in parser" line at the end are dropped, and what lies between
  // is shown as it came.
  std::vector<Row> rows = {
      {"no scene file open", std::getenv("PATH"), "",
       "Error: Scene File has not been opened\n\nPress Enter to Return "},
      {"no povray", "/nonexistent", withFile,
       "\nError: POV-Ray (povray) was not found, so the scene cannot be viewed\n\n"
       "Press Enter to Return "},
      {"povray refuses the scene", tools.path(), withFile,
       "\nError: POV-Ray could not render the scene:\n"
       "Parsing Options\n"
       "File: scene.pov  Line: 12\n"
       "File Context (5 lines):\n"
       "sphere { <0, 0, 0>, 1\n"
       "Parse Error: No matching } in sphere, undeclared identifier found instead\n"
       "\nPress Enter to Return "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(dir.File("scene.pov"));
    // This run without the view gives the menu and the scene file that the viewed run is measured
    // against. It uses the test's own PATH.
    RunResult plain = RunSession(dir.path(), row.before + "x\n", {"--preview"});
    std::string scene = ReadFile(dir.File("scene.pov"));
    // Removed so that the viewed run starts from the same empty state as the plain one.
    std::filesystem::remove(dir.File("scene.pov"));
    RunResult run;
    {
      // The inner scope ends right after the run, so the real PATH is back before the checks and
      // before the next row starts.
      ScopedEnv path("PATH", row.path);
      run = RunSession(dir.path(), row.before + "v\n\nx\n", {"--preview"});
    }
    EXPECT_EQ(run.status, 0);
    // The form feeds on both sides pin the screen down: the heading must follow the key at once
    // and the error must be the last thing before the next screen.
    EXPECT_NE(run.screen.find("v\f" + heading + row.shown + "\f"), std::string::npos)
        << run.screen.substr(run.screen.size() > 1500 ? run.screen.size() - 1500 : 0);
    // The menu is drawn again as it was, and the scene file is as without the view.
    std::string menuAgain = plain.screen.substr(plain.screen.rfind('\f'));
    // From the last form feed onward the text is the final main menu and whatever follows the exit
    // key, so equality here also shows that the run ended in the usual way.
    EXPECT_EQ(run.screen.substr(run.screen.rfind('\f')), menuAgain);
    EXPECT_EQ(ReadFile(dir.File("scene.pov")), scene);
    EXPECT_FALSE(FileExists(dir.File("scene.preview.png")));
  }
}

TEST(PreviewErrors, ASceneFileThatCannotBeWrittenShowsTheWriteErrorAsTheFormsDo) {
  TempDir dir;
  // The first view meets the failure as it writes the file out, the second a failed file.
  RunResult run = RunSession(dir.path(), "ff /dev/full\nq\nv\n\nv\n\nx\n", {"--preview"});
  const std::string heading =
      "v\f╔════════════════════════════════════════════════════════╗\n"
      "║                       View Scene                       ║\n"
      "╚════════════════════════════════════════════════════════╝\n\n";
  const std::string error =
      "Error: Scene File could not be written: No space left on device\n\nPress Enter to Return ";
  // In the first view a form feed parts heading and error; in the second the error stands directly
  // under the heading. The strings differ, so one view cannot satisfy both searches, and the
  // second search also begins after the first hit.
  size_t first = run.screen.find(heading + "\f" + error + "\f");
  EXPECT_NE(first, std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find(heading + error + "\f", first + 1), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("Scene File Status       = ERROR"), std::string::npos);
}

// The journal must work as input: it is typed back in whole, comment lines included, and has to
// produce the same screen and a new picture.
TEST(PreviewJournal, RecordsTheViewAndNamesTheOptionInItsReplayLine) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  TempDir dir;
  RunResult run = RunSession(dir.path(), "f\nf\nscene.pov\nq\nv\n\nx\n",
                             {"--preview", "--journal", "run.session"});
  ASSERT_EQ(run.status, 0);
  std::string journal = ReadFile(dir.File("run.session"));
  EXPECT_NE(journal.find("ondrel --preview < run.session\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(
                "\n# View Scene: picture scene.preview.png written\nv\n\n# Main menu: exit\nx\n"),
            std::string::npos)
      << journal;
  // Picture and scene file are removed so that the replay meets the folder as the first run did
  // and must make the picture itself. The journal is read under a new name.
  std::filesystem::remove(dir.File("scene.preview.png"));
  std::filesystem::remove(dir.File("scene.pov"));
  std::filesystem::rename(dir.File("run.session"), dir.File("replay.session"));
  RunResult replay = RunSession(dir.path(), ReadFile(dir.File("replay.session")), {"--preview"});
  EXPECT_EQ(replay.status, 0);
  EXPECT_EQ(replay.screen, run.screen);
  EXPECT_TRUE(FileExists(dir.File("scene.preview.png")));
}

TEST(PreviewTemp, TheFolderOfItsOwnIsGoneAtExit) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  TempDir dir;
  TempDir tmp;
  // Sends the run's temporary files to a folder that holds nothing else, so one left-over entry is
  // enough to fail the check at the end.
  ScopedEnv tmpdir("TMPDIR", tmp.path());
  RunResult run = RunSession(dir.path(), "f\nf\nscene.pov\nq\nv\n\nx\n", {"--preview"});
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(FileExists(dir.File("scene.preview.png")));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// From the main menu on a terminal: the scene file scene.pov with a sphere in the open
// object Thing, back in the main menu.
bool OpenSceneWithSphere(PtySession& pty) {
  if (!pty.OpenSceneWithObject("scene.pov", "Thing")) return false;
  // On a terminal, menu keys act without Enter, so three go out in one string, while typed answers
  // end with a carriage return. Each form is waited for before it is answered, and a prompt that
  // does not come makes the helper return false.
  pty.Send("qas");
  if (!pty.WaitFor("Enter Sphere Origin (x1 y1 z1) ")) return false;
  pty.Send("0 0 0\r");
  if (!pty.WaitFor("Enter Sphere Radius ")) return false;
  pty.Send("1\r");
  if (!pty.WaitFor("Press Enter to Return: ")) return false;
  pty.Send("\rq");
  return pty.WaitFor("Thing (union)");
}

TEST(PreviewTerminal, ThePictureIsDrawnBetweenTheHeadingAndTheCaptionWhereTheTerminalTakesIt) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  struct Row {
    std::string term;
    std::string colorterm;
    bool drawn;
  };
  // The dumb terminal is the counterpart: the picture file is still written and announced, but no
  // escape character may stand between heading and caption.
  std::vector<Row> rows = {{"xterm-256color", "truecolor", true}, {"dumb", "", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.term);
    TempDir dir;
    ScopedEnv colorterm("COLORTERM", row.colorterm);
    PtySession pty(dir.path(), {row.term, 30, 100, {"--preview"}});
    ASSERT_TRUE(OpenSceneWithSphere(pty));
    // Marks how far the output has come, so that the searches below look at the view and not at
    // earlier menus.
    size_t from = pty.Seen();
    pty.Send("v");
    ASSERT_TRUE(pty.WaitFor("Press Enter to Return: ", 20)) << pty.Screen().substr(from);
    std::string screen = pty.Screen().substr(from);
    size_t heading = screen.find("View Scene");
    size_t caption = screen.find("Picture scene.preview.png written");
    ASSERT_NE(heading, std::string::npos);
    ASSERT_NE(caption, std::string::npos);
    std::string between = screen.substr(heading, caption - heading);
    if (row.drawn) {
      // Either a foreground or a background 24-bit colour code will do, since a cell picture may
      // use one or both.
      EXPECT_TRUE(between.find("\x1b[38;2;") != std::string::npos ||
                  between.find("\x1b[48;2;") != std::string::npos);
      // As many rows as the terminal has below the heading and above the caption's three.
      int lines = 0;
      for (char c : between) lines += c == '\n';
      // The terminal has 30 rows and the caption takes three, so more than 27 line breaks would
      // scroll the heading away. The lower limit of 10 rules out a picture shrunk to a strip.
      EXPECT_LE(lines, 30 - 3);
      EXPECT_GE(lines, 10);
    } else {
      EXPECT_EQ(between.find('\x1b'), std::string::npos) << between;
    }
    EXPECT_TRUE(FileExists(dir.File("scene.preview.png")));
    pty.Send("\rx");
    EXPECT_EQ(pty.Wait(10), 0);
  }
}

TEST(PreviewPicture, EachTerminalGetsTheBestFormChafaFindsForIt) {
  struct Row {
    std::string term;
    std::string termProgram;  // TERM_PROGRAM, as iTerm2 sets it
    std::string begins;       // what the picture's text holds
  };
  std::vector<Row> rows = {
      {"xterm-256color", "", "\x1b[38;2;"},  // 24-bit colour cells
      {"xterm", "", "\x1b[38;5;"},           // 256 colours
      {"xterm-kitty", "", "\x1b_G"},         // kitty graphics
      {"mlterm", "", "\x1bP"},               // sixels
      {"xterm-256color", "iTerm.app", "\x1b]1337;File="},
  };
  Pixels pixels;
  pixels.width = 64;
  pixels.height = 48;
  for (int i = 0; i < 64 * 48; ++i) {
    // A gradient across each row: red climbs from 0 to 252 in steps of 4 while green falls from
    // 255 to 3. A flat colour would give the drawing code little reason to send colour codes.
    unsigned char v = static_cast<unsigned char>(i % 64 * 4);
    pixels.rgba.insert(pixels.rgba.end(), {v, static_cast<unsigned char>(255 - v), 128, 255});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.term + " " + row.termProgram);
    ScopedEnv term("TERM", row.term);
    ScopedEnv program("TERM_PROGRAM", row.termProgram);
    // Emptied so that a value inherited from the terminal the tests run in cannot change the
    // colours found for a row.
    ScopedEnv colorterm("COLORTERM", "");
    std::string text = DrawPicture(pixels, 40, 10, 10, 20);
    EXPECT_NE(text.find(row.begins), std::string::npos) << Visible(text.substr(0, 80));
  }
  // A 4:3 picture in cells twice as high as wide is wider than high: 40 by 10 cells leave it
  // all ten rows.
  ScopedEnv term("TERM", "xterm-256color");
  // Ten rows of such cells are as high as 20 cell widths, and at 4:3 the picture is then about 27
  // cells wide. That fits into 40, so the height is the limit.
  std::string cells = DrawPicture(pixels, 40, 10, 0, 0);
  int lines = 0;
  for (char c : cells) lines += c == '\n';
  // Line breaks stand between the rows and not after the last one, so ten rows hold nine.
  EXPECT_EQ(lines, 9);
}

// A povray that writes its process id to `pidFile` and renders for a minute.
void WriteSlowPovray(const std::string& dir, const std::string& pidFile) {
  // The shell writes its own id and then becomes sleep through exec, which keeps that id. Without
  // exec, sleep would be a child under another id, and it could go on running after the process
  // named in the file had ended.
  WriteFile(dir + "/povray", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 60\n");
  chmod((dir + "/povray").c_str(), 0755);
}

bool ProcessGone(const std::string& pidFile) {
  std::string text = ReadFile(pidFile);
  // An empty text means the fake povray left no id, which counts as a failure: a process that did
  // not run cannot prove that it was ended.
  if (text.empty()) return false;
  pid_t pid = static_cast<pid_t>(std::stol(text));
  for (int i = 0; i < 100; ++i) {
    // Signal 0 delivers nothing and merely asks whether the process exists. Ended but not yet
    // collected processes still exist, so the question is repeated for about two seconds, 100
    // times 20 ms.
    if (kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(PreviewTerminal, EscapeDuringALongRenderReturnsToTheMenuAndLeavesNoPicture) {
  if (PovrayPath().empty()) GTEST_SKIP() << "povray is not installed";
  TempDir dir;
  // A sweep of 1,000 profile points in 500 segments: a million triangles.
  std::string profile;
  // The loop writes 1,001 lines, which bound 1,000 spans; times 500 segments and two triangles
  // each, that is the million. The second number runs from 1 to about 1.43 and starts over every
  // seven lines.
  for (int i = 0; i <= 1000; ++i) {
    profile += std::to_string(i * 0.01) + " " + std::to_string(1 + 0.5 * (i % 7) / 7.0) + "\n";
  }
  WriteFile(dir.File("profile.txt"), profile);
  PtySession pty(dir.path(), {"xterm", 24, 80, {"--preview", "--pov", "3.7"}});
  ASSERT_TRUE(pty.OpenSceneWithObject("scene.pov", "Thing"));
  ASSERT_TRUE(pty.OpenCoordinateFilePrompt('s'));
  struct Step {
    const char* keys;
    const char* next;
  };
  // Each answer waits for the prompt that follows it, so no key is sent ahead of the form that is
  // to read it.
  for (const Step& step :
       {Step{"profile.txt\r", "Total Rotation (0-360)"}, Step{"360\r", "Number of Segments"},
        Step{"500\r", "Smooth Triangles (1=yes 0-no)"}}) {
    pty.Send(step.keys);
    ASSERT_TRUE(pty.WaitFor(step.next))
        << step.keys << pty.Screen().substr(pty.Screen().size() - 400);
  }
  pty.Send("1\r");
  ASSERT_TRUE(pty.WaitFor("Press Enter to Return: ", 120));
  pty.Send("\rq");
  ASSERT_TRUE(pty.WaitFor("Thing (union)"));
  pty.Send("v");
  ASSERT_TRUE(pty.WaitFor("Rendering... ", 30)) << pty.Screen().substr(pty.Screen().size() - 500);
  // The clock starts just before Escape is sent. The wait may last longer so that a slow return
  // fails with its time measured, but the menu has to be back within a second.
  auto start = std::chrono::steady_clock::now();
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitFor("Object Name             = Thing (union)", 5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(FileExists(dir.File("scene.preview.png")));
  pty.Send("x");
  EXPECT_EQ(pty.Wait(60), 0);
  // More than 41,943,040 bytes: giving up the picture must not cut the scene file short.
  EXPECT_GT(std::filesystem::file_size(dir.File("scene.pov")), 40u << 20);  // the whole mesh
}

TEST(PreviewTerminal, ASignalDuringARenderEndsPovrayAndFinishesTheSceneFile) {
  struct Row {
    std::string what;
    std::string keys;  // typed to stop the render, or empty
    int signal;        // the signal that ends the run, or 0
  };
  // A row with signal 0 returns to the menu and is left with the exit key; the others end the
  // whole run. Ctrl-C is typed as a byte, while SIGTERM and SIGHUP are sent to the process.
  std::vector<Row> rows = {{"Ctrl-G", "\x07", 0},
                           {"Ctrl-C", "\x03", SIGINT},
                           {"SIGTERM", "", SIGTERM},
                           {"SIGHUP", "", SIGHUP}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    TempDir tools;
    std::string pidFile = tools.File("pid");
    WriteSlowPovray(tools.path(), pidFile);
    // The fake comes first and so hides an installed povray; the rest of PATH stays because the
    // script has to find sleep. This is also why the test needs no povray of its own and does not
    // skip.
    ScopedEnv path("PATH", tools.path() + ":" + std::getenv("PATH"));
    TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    PtySession pty(dir.path(), {"xterm", 24, 80, {"--preview"}});
    ASSERT_TRUE(OpenSceneWithSphere(pty));
    pty.Send("v");
    ASSERT_TRUE(pty.WaitFor("Rendering... ", 10));
    if (row.keys.empty()) {
      pty.Signal(row.signal);
    } else {
      pty.Send(row.keys);
    }
    if (row.signal != 0) {
      // The run reports the signal as a shell would: 130 for SIGINT, 143 for SIGTERM and 129 for
      // SIGHUP.
      EXPECT_EQ(pty.Wait(10), 128 + row.signal);
      // The scene file is finished: the object ended and instantiated, as at any signal.
      std::string scene = ReadFile(dir.File("scene.pov"));
      EXPECT_NE(scene.find("composite"), std::string::npos) << scene;
    } else {
      EXPECT_TRUE(pty.WaitFor("Object Name             = Thing (union)", 5));
      pty.Send("x");
      EXPECT_EQ(pty.Wait(10), 0);
    }
    EXPECT_TRUE(ProcessGone(pidFile));
    EXPECT_FALSE(FileExists(dir.File("scene.preview.png")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));  // the folder of its own is gone
  }
}

}  // namespace
