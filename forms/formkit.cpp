// What the Add menu's forms share: typed fields, the placement echo, the return prompts,
// the axis chooser and the one form that places a unit shape along an axis.
#include "forms/formkit.h"

#include "console/console.h"
#include "console/journal.h"
#include "console/screen.h"
#include "odlib/marks.h"

namespace {
std::string Filled(std::string_view tmpl, std::initializer_list<double> values) {
  std::string text;
  FillMarks(text, tmpl, values);
  return text;
}
}  // namespace

void AskRotation() {
  AskDoubles("Enter Rotation ( x y z ) ", {&pd->xRot, &pd->yRot, &pd->zRot});
}

// The statement goes to the file before the form says it is done, so that a write that
// fails is shown instead.
void EchoPlacementAndReturn(std::string_view note) {
  pf->out.Flush();
  Print(Filled("\nScale     = < %lf %lf %lf >\n", {pd->xScale, pd->yScale, pd->zScale}));
  Print(Filled("Translate = < %lf %lf %lf >\n\n", {pd->xTrans, pd->yTrans, pd->zTrans}));
  NoteIgnored();
  Print(note);
  Print("Press Enter to Return: ");
  GetKey();
}

void ReturnWithoutEcho() {
  pf->out.Flush();
  NoteIgnored();
  Print("\n\nPress Enter to Return: ");
  GetKey();
}

void ChooseAxis(const AxisChooser& chooser) {
  clrscr();
  HeadingBox(chooser.title);
  Print(chooser.question);
  int key = GetFormChoice();
  if (key < 'X' || key > 'Z') return;
  if (journal) journal->Note(std::string(1, static_cast<char>(key)) + " axis");
  chooser.forms[static_cast<size_t>(key - 'X')]();
}

int VerStatus() {
  return SayRefusal(WhyNotReady()) ? 1 : 0;
}

void RunAxialForm(const AxialForm& form) {
  clrscr();
  DiagramBox(form.diagram);
  if (VerStatus() != 0) return;
  for (const FieldPrompt& prompt : form.prompts) AskDoubles(prompt.text, {&(pd->*prompt.field)});
  if (form.capsFixRotation && pf->CapCyl != "OFF") {
    pd->xRot = pd->yRot = pd->zRot = 0;
  } else {
    AskRotation();
  }
  form.writer();
  EchoPlacementAndReturn(form.note != nullptr ? form.note() : "");
}
