// The five menus and the status block: each menu is a table drawn and dispatched by one loop.
#include <span>

#include "app/ondrel.h"
#include "app/screen.h"
#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "forms/forms.h"
#include "odlib/odlib.h"

namespace {

constexpr int kBannerWidth = 64;

struct Choice {
  int key;
  void (*action)();
};

struct Menu {
  std::string_view secondLine;  // 64 columns
  std::string_view choiceLines;
  int leaveKey;
  std::span<const Choice> choices;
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

// Runs the action of `key`. A form the user abandons has written nothing; a coordinate
// file it opened is closed.
void Dispatch(const Menu& menu, int key) {
  for (const Choice& choice : menu.choices) {
    if (choice.key != key) continue;
    try {
      choice.action();
    } catch (const FormCancelled&) {
      pf->in.reset();
    }
    return;
  }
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
  if (key == menu.leaveKey) return false;
  Dispatch(menu, key);
  return true;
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
  con->DropSurplus();  // what was typed for the action does not carry into the next
}

void RunMenu(const Menu& menu) {
  for (bool stay = true; stay;) StopsShown([&] { stay = DrawAndDispatch(menu); });
}

const std::string kMainLine =
    " ONDREL " + std::string(kVersion) +
    std::string(kBannerWidth - 8 - std::string_view(kVersion).size(), ' ');

constexpr Choice kMainChoices[] = {
    {'A', AddMenu}, {'C', ConstMenu}, {'F', FileMenu}, {'P', PropsMenu}};

constexpr Choice kAddChoices[] = {{'C', CalcCube}, {'Y', CalcCyl},   {'S', CalcSph},
                                  {'O', CalcCone}, {'P', CalcPyram}, {'T', CalcTri},
                                  {'V', CalcView}, {'L', CalcLight}};

constexpr Choice kConstChoices[] = {{'E', ConstExt}, {'P', ConstPoly}, {'S', ConstSweep}};

constexpr Choice kFileChoices[] = {{'F', ToggleFile}, {'O', ToggleObj}};

constexpr Choice kPropsChoices[] = {{'C', ToggleCapCyl}, {'T', ToggleType}};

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

void MainMenu() {
  RunMenu({kMainLine,
           "e(X)it       \n\n"
           "(A)dd        \n"
           "(C)onstruct  \n"
           "(F)iler      \n"
           "(P)roperties \n\n\n\n\n\n\n",
           'X', kMainChoices});
}

void AddMenu() {
  RunMenu({Padded(25, "Add Objects", 28),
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
  RunMenu({Padded(24, "Construct Objects", 23),
           "(Q)uit            \n\n"
           "z (E)xtrusion     \n"
           "complex (P)olygon \n"
           "(S)weep surface   \n\n\n\n\n\n\n\n",
           'Q', kConstChoices});
}

void FileMenu() {
  RunMenu({Padded(25, "File Operations", 24),
           "(Q)uit              \n\n"
           "(F)ile   open/close \n"
           "(O)bject start/end  \n\n\n\n\n\n\n\n\n",
           'Q', kFileChoices});
}

void PropsMenu() {
  RunMenu({Padded(27, "Properties", 27),
           "(Q)uit                              \n\n"
           "(C)apped cylinders on/off           \n"
           "(T)oggle output file type (DKB/POV) \n\n\n\n\n\n\n\n\n",
           'Q', kPropsChoices});
}
