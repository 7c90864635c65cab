// The File menu's actions and the scene file type switch.
#include <cstring>

#include "app/names.h"
#include "app/ondrel.h"
#include "console/console.h"
#include "console/journal.h"
#include "console/screen.h"
#include "odlib/odlib.h"
#include "preview/twin_file.h"

namespace {

// After the open: why it failed, on the open screen, or the backup it made, on the menu.
void ReportOpen(const std::string& name) {
  const KeptOpen& opened = pf->out.LastOpen();
  if (pf->FileStat == "ON") {
    if (opened.keptPrevious) NoteKeptPrevious(name, opened);
    return;
  }
  if (opened.inUse) {
    Print("\nError: Scene File " + name + " is open in another run\n\n");
  } else {
    Print("\nError: Scene File could not be opened: " + std::string(std::strerror(opened.error)) +
          "\n\n");
  }
  PressEnterToReturn();
}

// The journal cannot be the scene file as well: refused, and said so, before anything of it
// is touched.
bool RefusedAsJournal(const std::string& name) {
  if (journal == nullptr || !journal->IsFile(ExpandHome(name))) return false;
  Print("\nError: Scene File " + name + " is this run's journal\n\n");
  PressEnterToReturn();
  return true;
}

// An object name the scene file can declare, one word (an identifier cannot hold a blank):
// any other is refused and asked again.
std::string AskObjectName() {
  for (;;) {
    std::string name = AskLine("\nEnter Object Name ");
    if (name.find_first_of(" \t") != std::string::npos) {
      Print("\nError: an object name is one word\n");
      continue;
    }
    std::string why = WhyNoObjectName(name);
    if (why.empty()) return name;
    Print("\nError: \"" + name + "\" cannot name an object: " + why + "\n");
    con->DropLine();
  }
}

std::string CsgTypeOfKey(int key) {
  if (key == 'I') return "intersection";
  if (key == 'D') return "difference";
  return "union";
}

}  // namespace

void ToggleFile() {
  if (pf->FileStat == "OFF") {
    clrscr();
    HeadingBox(Padded(20, "Open Scene File", 21));
    pf->FileName = AskLine("\nEnter Scene Filename ");
    if (RefusedAsJournal(pf->FileName)) return;
    OpenSceneFile();
    StartTwin();
    odAInc();
    ReportOpen(pf->FileName);
    return;
  }
  std::string reason;
  if (!FinishScene(&reason)) ReportUnwrittenScene(reason);
}

void ToggleType() {
  if (pf->FileStat == "OFF") {
    pf->FileFormat = (pf->FileFormat == "POV") ? "DKB" : "POV";
    return;
  }
  clrscr();
  HeadingBox(Padded(20, "Toggle File Type", 20));
  Print("\nError: Output File has already been opened\n\n");
  PressEnterToReturn();
}

void ToggleObj() {
  if (pf->FileStat == "ERROR") {
    ReportUnwrittenScene(pf->out.Error());
    return;
  }
  if (pf->ObjStat != "OFF") {
    CloseObject();
    return;
  }
  clrscr();
  HeadingBox(Padded(22, "Start Object", 22));
  if (pf->FileStat != "ON") {
    Print("\nError: Scene File has not been opened\n\n");
    PressEnterToReturn();
    return;
  }
  std::string name = AskObjectName();
  Print("\nEnter Csg Object Type \n");
  Print("\n    (U)nion           ");
  Print("\n    (I)ntersection    ");
  Print("\n    (D)ifference    \n");
  std::string type = CsgTypeOfKey(GetFormChoice());
  pf->Object = name;
  pf->CsgType = type;
  odSObj();
}
