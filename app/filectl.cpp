// The File menu's actions and the scene file type switch.
#include "app/ondrel.h"
#include "app/screen.h"
#include "console/console.h"
#include "odlib/odlib.h"

namespace {

void ReportUnwrittenScene(const std::string& reason) {
  clrscr();
  Print("Error: Scene File could not be written: " + reason + "\n\n");
  PressEnterToReturn();
}

// An object's name is declared as an identifier, which cannot hold a blank.
std::string AskObjectName() {
  for (;;) {
    std::string name = AskLine("\nEnter Object Name ");
    if (name.find_first_of(" \t") == std::string::npos) return name;
    Print("\nError: an object name is one word\n");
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
    odSFile();
    odAInc();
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
