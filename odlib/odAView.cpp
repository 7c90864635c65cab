// odAView: the scene's viewpoint, a view_point in DKB and a camera in POV.
#include "odlib/odlib.h"

namespace {

struct ViewText {
  std::string_view keyword;  // the tabs put the comment in a column of its own
  std::string_view open;
  std::string_view location;
  std::string_view lookAt;
  std::string_view up;
  std::string_view right;
  std::string_view close;
};

constexpr ViewText kDkbView = {
    "view_point \t\t\t\t\t",         "",
    "  location < %lf %lf %lf > \n", "  look_at  < %lf %lf %lf > \n",
    "  up       < 0.0 1.0 0.0 > \n", "  right    < %lf 0.0 0.0 > \n",
    "end_view_point \n\n",
};

constexpr ViewText kPovView = {
    "camera \t\t\t\t\t\t",
    "  { \n",
    "   location < %lf %lf %lf > \n",
    "   look_at  < %lf %lf %lf > \n",
    "   up       < 0.0 1.0 0.0 > \n",
    "   right    < %lf 0.0 0.0 > \n",
    "  } \n\n",
};

}  // namespace

int odAView() {
  Lang lang = SceneLang();
  if (lang == Lang::None || pf->FileStat != "ON" || pf->ObjStat != "OFF") return 1;
  const ViewText& text = lang == Lang::DKB ? kDkbView : kPovView;
  odEmit(text.keyword);
  odEmit("/*--- Scene Viewpoint ---*/ \n");
  odEmit(text.open);
  odEmit(text.location, {pd->LocX, pd->LocY, pd->LocZ});
  odEmit(text.lookAt, {pd->AtX, pd->AtY, pd->AtZ});
  odEmit(text.up);
  // The aspect ratio is the length of the right vector.
  odEmit(text.right, {pd->aspect});
  odEmit(text.close);
  return 0;
}
