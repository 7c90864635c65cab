// The scene writer: the two state records, `pd` and `pf`, and one writer per statement.
// Each writer is named od, an action and its statement: odA adds a statement, odS starts one
// that others go inside (a scene file, an object, an object's member) and odE ends it.
#pragma once

#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "odlib/extent.h"
#include "odlib/scene_file.h"

// Scratch geometry of the primitive being entered; the writers fill the placement.
struct POVData {
  double x1, y1, z1;
  double x2, y2, z2;
  double x3, y3, z3;
  double xMidpt, yMidpt, zMidpt;
  double xTrans, yTrans, zTrans;
  double xScale, yScale, zScale;
  double xRot, yRot, zRot;
  double radius;
  double aspect;
  double LocX, LocY, LocZ;
  double AtX, AtY, AtZ;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Where the open object stands in its framing (BeginObjectFrame). A POV-Ray 3.7 object's CSG
// block waits for its second member; the other languages open theirs at once.
enum class ObjectFraming {
  Settled,      // nothing waits: the block is open, or no object's is to come
  NoMember,     // the declaration's name is out and what follows it is held
  FirstMember,  // its first member is held, or out as the declaration itself
};

// The program state. Switches hold exactly "ON"/"OFF" (`FileStat` also "ERROR"), names "NONE"
// when unset.
struct POVFile {
  std::string FileStat;    // "ON" while a scene file is open, "ERROR" once a write failed
  std::string FileName;    // the scene file name as typed, or "NONE"
  std::string ObjStat;     // "ON" while a CSG object is open
  std::string Object;      // the open object's name, or "NONE"
  std::string CsgType;     // "union", "intersection" or "difference"
  std::string CapCyl;      // "ON": cylinders get cap spheres
  std::string FileIn;      // the coordinate file of the last construction
  InputFile in;            // the coordinate file being read
  SceneFile out;           // the open scene file
  std::string FileFormat;  // "POV" or "DKB"
  std::string PovLevel;    // the POV language written: "1.0" or "3.7" (--pov)
  // Where the open object's framing stands.
  ObjectFraming Frame = ObjectFraming::Settled;
  SceneExtent Extent;  // what the open scene file's statements reach
};

extern POVData* pd;
extern POVFile* pf;

// The scene language, looked up from `FileFormat` and, for POV, `PovLevel`: DKBTrace, POV-Ray's
// first language (1.0), or the language of POV-Ray 3.7 and later. The writers hold their texts
// in tables of one row per language, in this order.
enum class Lang { None = -1, DKB, POV, POV37 };
Lang SceneLang();
inline constexpr size_t kLangs = 3;
template <class Text>
using LangRows = std::array<Text, kLangs>;
// The row of `rows` for `lang`, which is not None.
template <class Text>
const Text& InLang(const LangRows<Text>& rows, Lang lang) {
  return rows[static_cast<size_t>(lang)];
}
bool FileIsOn();
// The language of a statement that stands outside every object (the includes, an object's
// opening and instance, the viewpoint, a light): None, and nothing is written, unless a scene
// file is open and no object is.
Lang LangOutsideObjects();
// The language of a member of the open object (a primitive): None, and nothing is written,
// unless a scene file is open. The forms' guard has seen to it that an object is.
Lang LangOfMember();

// Why nothing may be written now, in the words a refusal shows after "Error: ", or "" when it
// may. A scene file that could not be written, for `reason`:
std::string WhyUnwritten(const std::string& reason);
// The scene file has failed: WhyUnwritten of its error.
std::string WhyFailedScene();
// A form's statement: the scene file has failed, is not open, or has no object started.
std::string WhyNotReady();

// The longest number word each language's reader takes, in characters of the six-decimal
// text without its sign (a minus is a word of its own to them): POV-Ray 1.0 and DKBTrace 2.12
// stop at 40 characters and POV-Ray 3.7 at 256, each with "String too long".
inline constexpr LangRows<size_t> kNumberTextLimit = {39, 39, 255};
// The smallest magnitude whose six-decimal text is longer than `lang` reads: a number is
// readable there when its magnitude is below it, which a nan never is. Infinite for None.
double TooLargeFrom(Lang lang);
long double TooLargeFromLong(Lang lang);

// Appends `tmpl` to the scene file with each "%lf" replaced by the next value, printed
// in fixed point with six decimals.
void odEmit(std::string_view tmpl, std::initializer_list<double> values = {});
// Appends `tmpl` with its one "%s" replaced by `text`.
void odEmitText(std::string_view tmpl, std::string_view text);

// File and object framing: 0 when done, 1 when the state refused (nothing written).
int odSFile();
int odAInc();
int odSObj();
int odEObj();
int odAComp();
// 0 when closed, 1 when refused, 2 when the file was closed but not written whole;
// then odWriteError tells why.
int odEFile();
const std::string& odWriteError();

// Primitives, written inside the open object when the scene file is open. The cube,
// cylinder, cone and pyramid writers first store their placement in `pd`, whether or not
// anything is written.
void odACube();
void odASph();
void odAXCyl();
void odAYCyl();
void odAZCyl();
void odAXCone();
void odAYCone();
void odAZCone();
// 0 when written, else 1. DKBTrace has no pyramid: in a DKB scene file nothing is written, and
// WhyNoPyramid says why.
int odAPyram();
std::string WhyNoPyramid();
void odATri();

// Triangles, and a mesh of them, have no inside, so an intersection or a difference shows
// nothing of them; they are written all the same, for a user who means the surface. The
// warning to show after writing them into the open object, or "" in a union.
std::string_view NoInsideWarning();

// The framing of the object being opened, its declaration's name written: when `blockLater`
// (POV-Ray 3.7) its CSG block waits for a second member, and what follows is held.
void BeginObjectFrame(bool blockLater);
// Begins every member statement of an object. A POV-Ray 3.7 object is a CSG block only once
// it has a second member, as POV-Ray wants: until then its first member is held back, or,
// when it is `Streamed` (a mesh, of any size), written out as the declaration itself.
enum class MemberKind { Statement, Streamed };
void odSMember(MemberKind kind = MemberKind::Statement);
// A streamed member framed at once, before its text, whose own odSMember then frames nothing
// while this lives: so that the text can be cut back to where it begins and written again.
class StreamedMember {
 public:
  StreamedMember();
  ~StreamedMember();
  StreamedMember(const StreamedMember&) = delete;
  StreamedMember& operator=(const StreamedMember&) = delete;

 private:
  ObjectFraming framed_;
};
// Ends an object whose block never opened, true: its one member is the declaration, or, with
// none, the block is empty. False, nothing written, when the block is open.
bool EndObjectFrame();
// Gives `to`, whose file is open, the framing of `from` and the text `from` holds for it.
void CarryObjectFrame(const POVFile& from, POVFile* to);

// Viewpoint and light, written outside objects: 0 when written, else non-zero.
int odAView();
// True when the viewpoint's location and look-at point, as the scene file gives them, are too
// near for the renderers to tell apart: they stop at such a camera.
bool ViewLooksAtItsLocation();
int odALight();
