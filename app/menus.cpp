// The five menus and the status block: each menu is a table drawn and dispatched by one loop.
#include <span>

#include "app/ondrel.h"
#include "console/console.h"
#include "console/journal.h"
#include "console/screen.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "forms/forms.h"
#include "odlib/odlib.h"

namespace {

constexpr int kBannerWidth = 64;

struct Choice {
  int key;
  void (*action)();
  std::string_view name;  // as the journal names it: the screen's title, or the menu's
  bool isAction = false;  // in the main menu, an action rather than another menu
};

struct Menu {
  std::string_view name;        // as the journal names it
  std::string_view secondLine;  // 64 columns
  std::string_view choiceLines;
  int leaveKey;
  std::span<const Choice> choices;
  bool choicesAreMenus = false;  // the main menu's choices open the other menus
};

void ToggleCapCyl() {
  pf->CapCyl = (pf->CapCyl == "ON") ? "OFF" : "ON";
}

void DrawBanner(std::string_view secondLine) {
  Print("╔" + Repeat("═", kBannerWidth) + "╗\n");
  Print("║" + Padded(29, "Ondrel", 29) + "║\n");
  Print("╠" + Repeat("═", kBannerWidth) + "╣\n");
  Print("║" + std::string(secondLine) + "║\n");
  Print("╚" + Repeat("═", kBannerWidth) + "╝\n\n");
}

// The status fields an action may change, as they were before it.
struct StatusWords {
  std::string fileStat, fileName, objStat, object, capCyl, fileFormat;
};

StatusWords NowStatus() {
  return {pf->FileStat, pf->FileName, pf->ObjStat, pf->Object, pf->CapCyl, pf->FileFormat};
}

// What an action changed, in the words of the status block; the typed names are said by
// their prompts.
std::string ChangeWords(const Choice& choice, const StatusWords& before) {
  std::string words;
  auto add = [&words](const std::string& part) {
    if (!words.empty()) words += ", ";
    words += part;
  };
  if (before.objStat == "ON" && pf->ObjStat != "ON") add("end object " + before.object);
  if (before.objStat != "ON" && pf->ObjStat == "ON") add(pf->CsgType);
  if (before.fileStat != "OFF" && pf->FileStat == "OFF") add("close " + before.fileName);
  if (choice.action == ToggleFile && before.fileStat == "OFF" && pf->FileStat == "OFF")
    add("not opened");
  if (before.fileStat != "ERROR" && pf->FileStat == "ERROR")
    add("the scene file could not be written");
  if (before.capCyl != pf->CapCyl) add("capped cylinders " + pf->CapCyl);
  if (before.fileFormat != pf->FileFormat) add("scene file type " + pf->FileFormat);
  return words;
}

void Moved(const Menu& menu, std::string_view what) {
  if (journal) journal->Move(std::string(menu.name) + ": " + std::string(what));
}

// The coordinate number that stopped a construction; the scene file may fail as what was
// written before it goes out.
void ShowNotFinite(const CoordNumberNotFinite& bad) {
  try {
    ReportNotFinite(bad);
  } catch (const SceneWriteFailed& failed) {
    StopAfterWriteFailure(failed.reason);
  }
}

// Runs `step`; what stops an action part way is shown here, and the menu goes on.
template <typename Step>
void StopsShown(Step step) {
  try {
    step();
  } catch (const SceneWriteFailed& failed) {
    StopAfterWriteFailure(failed.reason);
  } catch (const CoordNumberNotFinite& bad) {
    ShowNotFinite(bad);
  }
}

// Runs the action of `choice`; the journal takes it when it ends, with the key of a stop
// shown on the way. A form the user abandons has written nothing, and leaves nothing in the
// journal; a coordinate file it opened is closed.
void Dispatch(const Menu& menu, const Choice& choice) {
  StatusWords before = NowStatus();
  bool opensMenu = menu.choicesAreMenus && !choice.isAction;
  if (opensMenu) {
    Moved(menu, choice.name);
  } else if (journal) {
    journal->BeginAction(choice.name);
  }
  try {
    StopsShown(choice.action);
    if (journal && !opensMenu) journal->EndAction(ChangeWords(choice, before));
  } catch (const FormCancelled&) {
    pf->in.reset();
    if (journal) journal->DropAction();
  }
  con->DropSurplus();  // what was typed for the action does not carry into the next
}

// Draws the menu, reads a key and runs its action; false on the leave key.
bool DrawAndDispatch(const Menu& menu) {
  clrscr();
  DrawBanner(menu.secondLine);
  Print(menu.choiceLines);
  DispStatus();
  Print(TakeMenuNote());
  std::string note = con->SizeNote();
  if (!note.empty()) Print("\n" + note);
  int key = GetChoice();
  if (key == kKeyResized) return true;  // drawn again at the new size; nothing was typed
  if (key == menu.leaveKey) {
    Moved(menu, menu.choicesAreMenus ? "exit" : "back to the main menu");
    return false;
  }
  const Choice* chosen = nullptr;
  for (const Choice& choice : menu.choices) {
    if (choice.key == key) chosen = &choice;
  }
  if (chosen == nullptr) {
    Moved(menu, "key ignored");
  } else {
    Dispatch(menu, *chosen);
  }
  return true;
}

void RunMenu(const Menu& menu) {
  for (bool stay = true; stay;) StopsShown([&] { stay = DrawAndDispatch(menu); });
}

const std::string kMainLine =
    " ONDREL " + std::string(kVersion) +
    std::string(kBannerWidth - 8 - std::string_view(kVersion).size(), ' ');

// The last, View, only with --preview.
constexpr Choice kMainChoices[] = {{'A', AddMenu, "Add Objects"},
                                   {'C', ConstMenu, "Construct Objects"},
                                   {'F', FileMenu, "File Operations"},
                                   {'P', PropsMenu, "Properties"},
                                   {'V', ViewScene, "View Scene", true}};

constexpr Choice kAddChoices[] = {
    {'C', CalcCube, "Add Cube"},      {'Y', CalcCyl, "Add Cylinder"},
    {'S', CalcSph, "Add Sphere"},     {'O', CalcCone, "Add Cone"},
    {'P', CalcPyram, "Add Pyramid"},  {'T', CalcTri, "Add Triangular Patch"},
    {'V', CalcView, "Add Viewpoint"}, {'L', CalcLight, "Add LightSource"}};

constexpr Choice kConstChoices[] = {{'E', ConstExt, "Construct Extrusion"},
                                    {'P', ConstPoly, "Construct Complex Polygon"},
                                    {'S', ConstSweep, "Construct Sweep Surface"}};

constexpr Choice kFileChoices[] = {{'F', ToggleFile, "File"}, {'O', ToggleObj, "File"}};

constexpr Choice kPropsChoices[] = {{'C', ToggleCapCyl, "Properties"},
                                    {'T', ToggleType, "Properties"}};

}  // namespace

void DispStatus() {
  Print("\t Capped Cylinders Status = " + pf->CapCyl + " \n");
  std::string type = pf->FileFormat;
  if (type == "POV" && pf->PovLevel != "1.0") type += " " + pf->PovLevel;
  Print("\t Scene File Type         = " + type + " \n");
  Print("\t Scene File Status       = " + pf->FileStat + " \n");
  Print("\t Scene File Name         = " + pf->FileName + " \n");
  Print("\t Object Status           = " + pf->ObjStat + " \n");
  Print("\t Object Name             = " + pf->Object + " (" + pf->CsgType + ")");
}

void MainMenu(bool view) {
  std::span<const Choice> choices(kMainChoices);
  const std::string lines =
      "e(X)it       \n\n"
      "(A)dd        \n"
      "(C)onstruct  \n"
      "(F)iler      \n"
      "(P)roperties \n" +
      std::string(view ? "(V)iew       \n" : "\n") + "\n\n\n\n\n";
  RunMenu({"Main menu", kMainLine, lines, 'X', view ? choices : choices.first(choices.size() - 1),
           true});
}

void AddMenu() {
  RunMenu({"Add Objects", Padded(25, "Add Objects", 28),
           "(Q)uit              \n\n"
           "(C)ube              \n"
           "c(Y)linder          \n"
           "(S)phere            \n"
           "c(O)ne              \n"
           "(P)yramid           \n"
           "(T)rianglular patch \n"
           "(V)iewpoint         \n"
           "(L)ightsource       \n\n",
           'Q', kAddChoices});
}

void ConstMenu() {
  RunMenu({"Construct Objects", Padded(24, "Construct Objects", 23),
           "(Q)uit            \n\n"
           "z (E)xtrusion     \n"
           "complex (P)olygon \n"
           "(S)weep surface   \n\n\n\n\n\n\n\n",
           'Q', kConstChoices});
}

void FileMenu() {
  RunMenu({"File Operations", Padded(25, "File Operations", 24),
           "(Q)uit              \n\n"
           "(F)ile   open/close \n"
           "(O)bject start/end  \n\n\n\n\n\n\n\n\n",
           'Q', kFileChoices});
}

void PropsMenu() {
  RunMenu({"Properties", Padded(27, "Properties", 27),
           "(Q)uit                              \n\n"
           "(C)apped cylinders on/off           \n"
           "(T)oggle output file type (DKB/POV) \n\n\n\n\n\n\n\n\n",
           'Q', kPropsChoices});
}
