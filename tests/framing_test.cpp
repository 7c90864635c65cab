// The file and object framing statements in both scene file types.
#include <gtest/gtest.h>

#include "app/ondrel.h"
#include "support/harness.h"
#include "support/texts.h"

namespace {

// Checks, byte for byte, the text written to a scene file when it is opened, an object is declared
// and placed, and the file is closed, for POV, DKB and POV 3.7. The tests set fields on the shared
// state behind pf, call the od functions and compare the scene with expected text, so even the
// trailing blanks in this table count. The calls have an order: file opened, object started,
// object ended, file closed. A call out of turn returns 1 and must leave the scene as it was.
constexpr const char* kPovTable =
    "#declare Table = \n\n"
    "  object      \n"
    "    {         \n"
    "     union       \n"
    "       {      \n"
    "       } \n"
    "    }    \n\n"
    "composite \n"
    "  {       \n"
    "   object \n"
    "     {    \n"
    "      Table  \n"
    "        scale     < 1.000000 1.000000 1.000000 > \n"
    "        rotate    < 0.000000 0.000000 0.000000 > \n"
    "        translate < 0.000000 0.000000 0.000000 > \n"
    "        texture { color White } \n"
    "     }   \n"
    "   }     \n\n";

// The same object in POV-Ray 3.7's language: a declared CSG block and an object instance.
std::string Pov37Object(const std::string& name, const std::string& type) {
  return "#declare " + name + " = " + type + " {\n}\n\n" + "object {\n  " + name + "\n" +
         "  scale <1.000000, 1.000000, 1.000000>\n" + "  rotate <0.000000, 0.000000, 0.000000>\n" +
         "  translate <0.000000, 0.000000, 0.000000>\n" +
         "  texture { pigment { color White } }\n}\n\n";
}

// The name goes in twice, at the declaration and then at the instance, because each find starts
// from the top and the first "Table" is already gone. So name must contain neither "Table" nor
// "union", or a later find would hit the inserted text.
std::string PovObject(const std::string& name, const std::string& type) {
  std::string text = kPovTable;
  text.replace(text.find("Table"), 5, name);
  text.replace(text.find("Table"), 5, name);
  text.replace(text.find("union"), 5, type);
  return text;
}

// Needs an open scene file. CloseObject accounts for both the closing of the declaration and the
// instance after it, since the expected texts hold both.
void EmptyObject(const std::string& name, const std::string& type) {
  pf->Object = name;
  pf->CsgType = type;
  odSObj();
  CloseObject();
}

TEST(Framing, IncludeLinesOpenEachFileType) {
  for (auto [format, includes] :
       {std::pair{"POV", kPovIncludes}, {"DKB", kDkbIncludes}, {"POV 3.7", kPov37Includes}}) {
    SCOPED_TRACE(format);
    StateFixture state;
    state.OpenScene(format);
    EXPECT_EQ(pf->FileStat, "ON");
    EXPECT_EQ(state.Scene(), includes);
  }
}

TEST(Framing, TheTableExampleInPov) {
  StateFixture state;
  state.OpenScene("POV");
  EmptyObject("Table", "union");
  EXPECT_EQ(state.Scene(), std::string(kPovIncludes) + kPovTable);
  // Closing resets the object's name but keeps the CSG type, so a following object starts with the
  // last type used.
  EXPECT_EQ(pf->Object, "NONE");
  EXPECT_EQ(pf->CsgType, "union");
}

TEST(Framing, EveryCsgTypeInBothLanguagesClosesWithItsOwnKeyword) {
  for (std::string type : {"union", "intersection", "difference"}) {
    for (std::string format : {"POV", "DKB", "POV 3.7"}) {
      SCOPED_TRACE(type + " " + format);
      StateFixture state;
      state.OpenScene(format);
      EmptyObject("Thing", type);
      std::string expected = format == "POV" ? std::string(kPovIncludes) + PovObject("Thing", type)
                             : format == "DKB"
                                 ? std::string(kDkbIncludes) + DkbObject("Thing", type)
                                 : std::string(kPov37Includes) + Pov37Object("Thing", type);
      EXPECT_EQ(state.Scene(), expected);
    }
  }
}

// The instance carries the placement it is given, in the order scale, rotate, translate.
TEST(Framing, ThePov37InstanceCarriesItsPlacement) {
  StateFixture state;
  state.OpenScene("POV 3.7");
  // Taken before the call, so the comparison covers just what odAComp appends.
  std::string head = state.Scene();
  pf->Object = "Lamp";
  // Nearly every value differs between axes, so swapped axes or statements would show. Numbers
  // come out with six decimals: 6.25 becomes 6.250000.
  state.data.xScale = 1, state.data.yScale = 2, state.data.zScale = 3;
  state.data.xRot = -10, state.data.yRot = 0.5, state.data.zRot = 90;
  state.data.xTrans = 4, state.data.yTrans = -5, state.data.zTrans = 6.25;
  ASSERT_EQ(odAComp(), 0);
  EXPECT_EQ(state.Scene(), head +
                               "object {\n  Lamp\n  scale <1.000000, 2.000000, 3.000000>\n"
                               "  rotate <-10.000000, 0.500000, 90.000000>\n"
                               "  translate <4.000000, -5.000000, 6.250000>\n"
                               "  texture { pigment { color White } }\n}\n\n");
}

TEST(Framing, RefusalsWriteNothingAndChangeNothing) {
  StateFixture state;
  // No file open: every operation but odSFile refuses.
  EXPECT_EQ(odAInc(), 1);
  EXPECT_EQ(odSObj(), 1);
  EXPECT_EQ(odEObj(), 1);
  EXPECT_EQ(odAComp(), 1);
  EXPECT_EQ(odEFile(), 1);
  EXPECT_EQ(pf->ObjStat, "OFF");
  EXPECT_EQ(pf->FileName, "NONE");

  state.OpenScene("POV");
  std::string before = state.Scene();
  EXPECT_EQ(odSFile(), 1);  // already open
  EXPECT_EQ(odEObj(), 1);   // no object open
  pf->Object = "A";
  ASSERT_EQ(odSObj(), 0);
  std::string declared = state.Scene();
  EXPECT_EQ(odSObj(), 1);  // objects do not nest
  EXPECT_EQ(odAInc(), 1);
  EXPECT_EQ(odAComp(), 1);  // never inside the declaration
  EXPECT_EQ(odEFile(), 1);  // the object must be ended first
  EXPECT_EQ(pf->FileStat, "ON");
  EXPECT_EQ(state.Scene(), declared);
  // Shows that starting the object did write, so the equality above compares against more than the
  // include lines.
  EXPECT_NE(declared, before);

  pf->FileFormat = "XYZ";  // never stored by the program; the writers still refuse it
  // The object is still open here, so this refusal comes from the format and not from the order of
  // calls.
  EXPECT_EQ(odEObj(), 1);
  EXPECT_EQ(state.Scene(), declared);
}

TEST(Framing, OpeningEmptiesAnExistingFileAndClosingAddsNothing) {
  StateFixture state;
  // Written before the scene is opened, so the final comparison fails if any old text survives.
  WriteFile(state.ScenePath(), "old text that must go\n");
  state.OpenScene("DKB");
  ASSERT_EQ(odEFile(), 0);
  EXPECT_EQ(pf->FileStat, "OFF");
  EXPECT_EQ(pf->FileName, "NONE");
  EXPECT_EQ(ReadFile(state.ScenePath()), kDkbIncludes);
}

TEST(Framing, AFileThatCannotBeCreatedStaysOff) {
  StateFixture state;
  // Nothing here creates the directory "missing", so the file can't be created.
  pf->FileName = state.Dir().File("missing/scene.pov");
  EXPECT_EQ(odSFile(), 1);
  EXPECT_EQ(pf->FileStat, "OFF");
  EXPECT_EQ(odAInc(), 1);
}

TEST(Framing, AWriteErrorIsReportedAtClose) {
  StateFixture state;
  // On Linux this device opens normally but fails each write for lack of space, so opening
  // succeeds and the error comes later.
  pf->FileName = "/dev/full";
  ASSERT_EQ(odSFile(), 0);
  odAInc();
  // 2 means the file was closed but its text was not all written, unlike 1 for a refused call. The
  // state still goes back to OFF and NONE.
  EXPECT_EQ(odEFile(), 2);
  EXPECT_EQ(odWriteError(), "No space left on device");
  EXPECT_EQ(pf->FileStat, "OFF");
  EXPECT_EQ(pf->FileName, "NONE");
}

}  // namespace
