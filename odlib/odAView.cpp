// odAView: the scene's viewpoint, a view_point in DKB and a camera in POV.
#include "odlib/numfmt.h"
#include "odlib/odlib.h"
#include "odlib/twin.h"

namespace {

// Up carries the sky after it, where the camera needs one.
enum class ViewValue { None, Location, LookAt, Aspect, Up };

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
      {"  up y\n", ViewValue::Up},
      {"  look_at <%lf, %lf, %lf>\n", ViewValue::LookAt}},
     "}\n\n"},
}};

struct Direction {
  double x, y, z;
};

// From the location to the look-at point, as the renderer computes it from the file's numbers.
Direction WrittenDirection() {
  return {Fixed6Value(pd->AtX) - Fixed6Value(pd->LocX),
          Fixed6Value(pd->AtY) - Fixed6Value(pd->LocY),
          Fixed6Value(pd->AtZ) - Fixed6Value(pd->LocZ)};
}

// POV-Ray turns the camera about the sky, +y unless told: a camera that looks along it (within
// a millionth, well clear of POV-Ray's own limit) has no way to turn and POV-Ray warns. Its sky
// is then the z axis, to the far side when it looks down, so that the picture is the one of a
// camera at the front tilted down (or up) to look there: x stays to the right. The up vector
// stays y: POV-Ray takes only its length and its hand from it and turns it square to the view,
// where an up along z would mirror the picture.
std::string_view SkyText() {
  const Direction d = WrittenDirection();
  if (!(d.x * d.x + d.z * d.z < 1e-12 * (d.y * d.y))) return "";
  return d.y < 0 ? "  sky z\n" : "  sky -z\n";
}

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
    case ViewValue::Up:
      odEmit(line.text);
      odEmit(SkyText());
      break;
  }
}

int WriteView() {
  Lang lang = LangOutsideObjects();
  if (lang == Lang::None) return 1;
  const ViewText& text = InLang(kView, lang);
  odEmit(text.head);
  for (const ViewLine& line : text.lines) WriteViewLine(line);
  odEmit(text.close);
  pf->Extent.viewpoint = true;
  pf->Extent.aspect = pd->aspect;
  pf->Extent.eye[0] = pd->LocX;
  pf->Extent.eye[1] = pd->LocY;
  pf->Extent.eye[2] = pd->LocZ;
  return 0;
}

}  // namespace

bool ViewLooksAtItsLocation() {
  // POV-Ray's own test: the squared length of the direction below its epsilon.
  const Direction d = WrittenDirection();
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10;
}

int odAView() {
  return Twinned<WriteView>();
}
