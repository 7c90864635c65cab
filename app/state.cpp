// The program state: start values, the menu note, a failed scene file and the object close
// sequence.
#include "app/ondrel.h"
#include "console/console.h"
#include "console/screen.h"
#include "odlib/keepfile.h"
#include "odlib/odlib.h"

// Both stay null until main points them at its own records, which must happen before InitState or
// anything else here that reads them.
POVData* pd = nullptr;
POVFile* pf = nullptr;
std::string tempStore;

namespace {
std::string menuNote;
}

void NoteForNextMenu(const std::string& text) {
  menuNote = text;
}

void NoteKeptPrevious(const std::string& name, const KeptOpen& kept) {
  NoteForNextMenu("\nPrevious " + name + " kept as " + KeptName(kept, name));
}

std::string TakeMenuNote() {
  std::string note;
  note.swap(menuNote);
  return note;
}

// Sets PovLevel too, so main stores the --pov value after this call.
void InitState() {
  pf->FileStat = "OFF";
  pf->ObjStat = "OFF";
  pf->CapCyl = "OFF";
  pf->FileFormat = "POV";
  pf->PovLevel = "1.0";
  pf->FileName = "NONE";
  pf->Object = "NONE";
  pf->CsgType = "union";
}

int OpenSceneFile() {
  if (odSFile() != 0) return 1;
  SetTypedNumberBound(TooLargeFromLong(SceneLang()));
  return 0;
}

void ReportUnwrittenScene(const std::string& reason) {
  clrscr();
  SayRefusal(WhyUnwritten(reason));
}

void StopAfterWriteFailure(const std::string& reason) {
  CheckInterrupt();  // a write cut short by a signal: the run ends instead
  pf->in.reset();
  pf->FileStat = "ERROR";
  ReportUnwrittenScene(reason);
}

void CloseObject() {
  tempStore = pf->Object;
  odEObj();
  pd->xTrans = pd->yTrans = pd->zTrans = 0;
  pd->xScale = pd->yScale = pd->zScale = 1;
  pd->xRot = pd->yRot = pd->zRot = 0;
  // odAComp must see the name of the object just ended, whatever odEObj left there.
  pf->Object = tempStore;
  odAComp();
  pf->Object = "NONE";
}

bool FinishScene(std::string* err) {
  try {
    if (pf->ObjStat == "ON") CloseObject();
  } catch (const SceneWriteFailed&) {
    // Kept as a state instead of rethrown, so the file still reaches odEFile below.
    pf->FileStat = "ERROR";
  }
  if (pf->FileStat == "ERROR") {  // nothing more is written to it, the object's end neither
    pf->ObjStat = "OFF";
    pf->Object = "NONE";
  }
  // With OFF, odEFile is not called and `err` stays untouched; ERROR goes through it like ON, and
  // its result 2 is what makes the finish fail.
  if (pf->FileStat != "OFF" && odEFile() == 2) {
    *err = odWriteError();
    return false;
  }
  return true;
}
