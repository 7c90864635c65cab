// ViewScene: the scene as it stands rendered by POV-Ray and drawn in the terminal (--preview).
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/ondrel.h"
#include "console/console.h"
#include "console/journal.h"
#include "console/screen.h"
#include "odlib/keepfile.h"
#include "odlib/odlib.h"
#include "preview/framing.h"
#include "preview/png_pixels.h"
#include "preview/povray_run.h"
#include "preview/scene_copy.h"
#include "preview/terminal_picture.h"
#include "preview/twin_file.h"
#include "preview/workdir.h"

namespace {

constexpr int kPictureWidth = 640;

// The preview's files go when the picture has been shown, or the render stopped.
struct FolderEmptied {
  ~FolderEmptied() { RemoveRenderFolder(); }
};

// The line a long render shows, as a long construction's progress line looks.
class RenderLine {
 public:
  void Show(double seconds) {
    if (seconds < 0.5 || !con->OutputIsTerminal() || seconds - shownAt_ < 0.1) return;
    shownAt_ = seconds;
    char text[64];
    std::snprintf(text, sizeof text, "Rendering... %.1f s", seconds);
    std::string line = text;
    if (line.size() < width_) line.resize(width_, ' ');
    width_ = line.size();
    con->Write("\r" + line);
    con->Flush();
  }
  void Clear() {
    if (width_ == 0) return;
    std::string blank(width_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    con->Write(blank);
    con->Flush();
    width_ = 0;
  }

 private:
  double shownAt_ = -1;
  size_t width_ = 0;
};

RenderLine renderLine;

bool WaitForRender(double seconds) {
  renderLine.Show(seconds);
  return con->StopKeyWithin(5);
}

void Refuse(const std::string& text) {
  Print(text);
  PressEnterToReturn();
}

// NAME.preview.png beside the scene file NAME.EXT.
std::filesystem::path PicturePath() {
  std::filesystem::path scene(ExpandHome(pf->FileName));
  return scene.parent_path() / (scene.stem().string() + ".preview.png");
}

// Where POV-Ray looks for the scene's include files: beside the scene file, then its own.
std::vector<std::string> Libraries() {
  std::filesystem::path dir = std::filesystem::path(ExpandHome(pf->FileName)).parent_path();
  std::error_code ec;
  std::vector<std::string> libs = {std::filesystem::absolute(dir.empty() ? "." : dir, ec)};
  if (std::filesystem::is_directory(kPovrayIncludeFolder, ec)) libs.push_back(kPovrayIncludeFolder);
  return libs;
}

// The picture in as many cells as the terminal has below the heading and above the
// caption's `captionLines`; nothing on a terminal that takes no pictures, or off one.
void DrawOnTerminal(const std::string& png, int captionLines) {
  if (!con->OutputIsTerminal() || !TerminalTakesPictures()) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return;
  int rows = size.ws_row - 4 - captionLines;
  Pixels pixels;
  std::string err;
  if (rows <= 0 || !ReadPng(png, &pixels, &err)) return;
  int cellWidth = size.ws_xpixel > 0 ? size.ws_xpixel / size.ws_col : 0;
  int cellHeight = size.ws_ypixel > 0 ? size.ws_ypixel / size.ws_row : 0;
  Print(DrawPicture(pixels, size.ws_col, rows, cellWidth, cellHeight));
}

void ShowPicture(const std::string& png, const Framing& framing) {
  std::string notes;
  if (framing.camera) notes += "No viewpoint yet: the picture looks at everything from the front\n";
  if (framing.light) notes += "No light yet: the picture is lit from the camera\n";
  std::filesystem::path beside = PicturePath();
  std::error_code ec;
  std::filesystem::copy_file(png, beside, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(beside, ignored);  // no part of a picture is left
    Refuse("\nError: Picture " + beside.filename().string() +
           " could not be written: " + ec.message() + "\n\n");
    return;
  }
  if (journal) journal->Note("picture " + beside.filename().string() + " written");
  DrawOnTerminal(png, 3 + (framing.camera ? 1 : 0) + (framing.light ? 1 : 0));
  Print("\nPicture " + beside.filename().string() + " written\n");
  Print(notes);
  Print("\nPress Enter to Return: ");
  GetKey();
}

// The scene as it stands with the camera and light it lacks, written to `path`: a DKB scene
// from its POV 3.7 twin.
bool WriteViewedScene(const std::string& path, const Framing& framing, std::string* err) {
  if (SceneLang() != Lang::DKB) {
    if (!WriteSceneAsItStands(*pf, path, FinishScene, err)) return false;
  } else {
    POVFile* twin = OpenTwin();
    if (twin == nullptr) {
      *err = "its POV-Ray 3.7 twin could not be written";
      return false;
    }
    try {
      if (!WriteSceneAsItStands(*twin, path, FinishScene, err)) return false;
    } catch (const SceneWriteFailed& failed) {
      *err = failed.reason;  // the twin's, not the scene file's
      return false;
    }
  }
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << framing.text;
  out.close();
  if (!out) *err = "the copy of the scene could not be written";
  return static_cast<bool>(out);
}

}  // namespace

void ViewScene() {
  clrscr();
  HeadingBox(Padded(23, "View Scene", 23));
  if (SayRefusal(WhyFailedScene())) return;
  if (pf->FileStat == "OFF") return Refuse("Error: Scene File has not been opened\n\n");
  PovrayJob job;
  job.povray = FindPovray();
  if (job.povray.empty()) {
    return Refuse("\nError: POV-Ray (povray) was not found, so the scene cannot be viewed\n\n");
  }
  std::string err;
  job.folder = RenderFolder(&err);
  FolderEmptied emptied;
  // A DKB scene is seen through its twin.
  Lang lang = SceneLang() == Lang::DKB ? Lang::POV37 : SceneLang();
  Framing framing = FrameScene(pf->Extent, lang);
  job.scene = "scene.pov";
  job.png = "scene.png";
  job.width = kPictureWidth;
  job.height = std::max(1, static_cast<int>(std::lround(kPictureWidth / framing.aspect)));
  job.firstLanguage = lang == Lang::POV;
  job.libraries = Libraries();
  if (job.folder.empty() || !WriteViewedScene(job.folder + "/" + job.scene, framing, &err)) {
    return Refuse("\nError: the scene could not be copied for its picture: " + err + "\n\n");
  }
  RenderResult render;
  try {
    render = RunPovray(job, WaitForRender);
  } catch (...) {
    renderLine.Clear();
    throw;
  }
  renderLine.Clear();
  if (render.end == RenderEnd::Stopped) throw FormCancelled{};
  if (render.end == RenderEnd::Failed) {
    return Refuse("\nError: POV-Ray could not render the scene:\n" + PovrayErrorLines(render.log) +
                  "\n");
  }
  ShowPicture(job.folder + "/" + job.png, framing);
}
