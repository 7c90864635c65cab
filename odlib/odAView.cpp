// odAView: the scene's viewpoint, a view_point in DKB and a camera in POV.
#include "odlib/odlib.h"

namespace {

enum class ViewValue { None, Location, LookAt, Aspect };

struct ViewLine {
  std::string_view text;
  ViewValue value;  // what fills its marks
};

struct ViewText {
  std::string_view head;  // the keyword and the comment, which stands in a column of its own
  ViewLine lines[4];
  std::string_view close;
};

// POV-Ray 3.7 turns the camera's up and right vectors to the look_at point only when they
// come before it; given after it, as the first language has them, they stay as written and
// no longer stand square to the direction of view.
constexpr LangRows<ViewText> kView = {{
    {"view_point \t\t\t\t\t/*--- Scene Viewpoint ---*/ \n",
     {{"  location < %lf %lf %lf > \n", ViewValue::Location},
      {"  look_at  < %lf %lf %lf > \n", ViewValue::LookAt},
      {"  up       < 0.0 1.0 0.0 > \n", ViewValue::None},
      {"  right    < %lf 0.0 0.0 > \n", ViewValue::Aspect}},
     "end_view_point \n\n"},
    {"camera \t\t\t\t\t\t/*--- Scene Viewpoint ---*/ \n"
     "  { \n",
     {{"   location < %lf %lf %lf > \n", ViewValue::Location},
      {"   look_at  < %lf %lf %lf > \n", ViewValue::LookAt},
      {"   up       < 0.0 1.0 0.0 > \n", ViewValue::None},
      {"   right    < %lf 0.0 0.0 > \n", ViewValue::Aspect}},
     "  } \n\n"},
    {"camera {  /*--- Scene Viewpoint ---*/\n",
     {{"  location <%lf, %lf, %lf>\n", ViewValue::Location},
      {"  right x*%lf\n", ViewValue::Aspect},
      {"  up y\n", ViewValue::None},
      {"  look_at <%lf, %lf, %lf>\n", ViewValue::LookAt}},
     "}\n\n"},
}};

void WriteViewLine(const ViewLine& line) {
  switch (line.value) {
    case ViewValue::None:
      odEmit(line.text);
      break;
    case ViewValue::Location:
      odEmit(line.text, {pd->LocX, pd->LocY, pd->LocZ});
      break;
    case ViewValue::LookAt:
      odEmit(line.text, {pd->AtX, pd->AtY, pd->AtZ});
      break;
    case ViewValue::Aspect:
      // The aspect ratio is the length of the right vector.
      odEmit(line.text, {pd->aspect});
      break;
  }
}

}  // namespace

int odAView() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "OFF") return 1;
  const ViewText& text = InLang(kView, lang);
  odEmit(text.head);
  for (const ViewLine& line : text.lines) WriteViewLine(line);
  odEmit(text.close);
  return 0;
}
