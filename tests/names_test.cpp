// Object names against what POV-Ray itself reads: the include files it reads with a POV
// scene file, and the names it renders or refuses.
#include "app/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/povray.h"
#include "support/harness.h"

namespace {

const std::string kPovIncludeFolder = "/usr/share/povray-3.7/include/";

// `text` without its comments: /* to */, and // to the line end.
std::string WithoutComments(const std::string& text) {
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "/*") == 0) {
      size_t end = text.find("*/", at + 2);
      at = end == std::string::npos ? text.size() : end + 2;
    } else if (text.compare(at, 2, "//") == 0) {
      at = text.find('\n', at);
      if (at == std::string::npos) at = text.size();
    } else {
      kept += text[at++];
    }
  }
  return kept;
}

// The word that follows each "#directive" of `text` (blanks allowed between), or for
// #include the name between its quotes.
std::vector<std::string> AfterDirective(const std::string& text, const std::string& directive) {
  std::vector<std::string> words;
  for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
    size_t p = text.find_first_not_of(" \t", at + 1);
    if (p == std::string::npos || text.compare(p, directive.size(), directive) != 0) continue;
    p = text.find_first_not_of(" \t\"", p + directive.size());
    if (p == std::string::npos) continue;
    size_t end = text.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.", p);
    words.push_back(text.substr(p, end - p));
  }
  return words;
}

// The names an include file and the files it includes declare, macros too.
void CollectDeclared(const std::string& file, std::set<std::string>* seen,
                     std::set<std::string>* names) {
  if (!seen->insert(file).second) return;
  std::string text = WithoutComments(ReadFile(kPovIncludeFolder + file));
  for (const char* directive : {"declare", "macro"}) {
    for (const std::string& name : AfterDirective(text, directive)) names->insert(name);
  }
  for (const std::string& included : AfterDirective(text, "include")) {
    if (std::filesystem::exists(kPovIncludeFolder + included))
      CollectDeclared(included, seen, names);
  }
}

TEST(ObjectNames, EveryNameTheIncludeFilesOfAPovSceneDeclareIsRefused) {
  if (!std::filesystem::exists(kPovIncludeFolder + "colors.inc"))
    GTEST_SKIP() << "povray-includes is not installed";
  StateFixture state;
  state.file.FileFormat = "POV";
  std::set<std::string> seen, names;
  for (const char* file :
       {"colors.inc", "shapes.inc", "shapes2.inc", "shapesq.inc", "textures.inc"})
    CollectDeclared(file, &seen, &names);
  ASSERT_GT(names.size(), 300u);
  for (const std::string& name : names) {
    if (name.size() > 79 || name[0] == '_') continue;  // refused for their form already
    EXPECT_NE(WhyNoObjectName(name), "") << name;
  }
}

// The reserved words of DKBTrace 2.12, as its documentation lists them.
const char* const kDkbReserved =
    "AGATE ALL ALPHA AMBIENT BLUE BOUNDED_BY BOZO BRILLIANCE BUMPS CHECKER CHECKER_TEXTURE COLOR "
    "COLOR_MAP COLOUR COLOUR_MAP COMPOSITE CONCENTRATION DECLARE DENTS DIFFERENCE DIFFUSE "
    "DIRECTION DUMP END_BOUND END_CHECKER_TEXTURE END_COLOR_MAP END_COLOUR_MAP END_COMPOSITE "
    "END_DIFFERENCE END_FOG END_INTERSECTION END_OBJECT END_PLANE END_POINTS END_POLYGON "
    "END_QUADRIC END_QUARTIC END_SHAPE END_SMOOTH_TRIANGLE END_SPHERE END_TEXTURE END_TRIANGLE "
    "END_UNION END_VIEW_POINT FLOAT FOG FREQUENCY GIF GRADIENT GRANITE GREEN IDENTIFIER IFF "
    "IMAGEMAP INCLUDE INTERSECTION INVERSE IOR LIGHT_SOURCE LOCATION LOOK_AT MARBLE METALLIC "
    "OBJECT ONCE PHASE PHONG PHONGSIZE PLANE POINTS POINT_AT POLYGON QUADRIC QUARTIC RAW RED "
    "REFLECTION REFRACTION REVOLVE RIGHT RIPPLES ROTATE ROUGHNESS SCALE SHAPE SIZE SKY "
    "SMOOTH_TRIANGLE SPECULAR SPHERE SPOTLIGHT SPOTTED STRING TEXTURE TRANSLATE TRIANGLE "
    "TURBULENCE UNION UP VIEW_POINT WAVES WOOD";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Cased(std::string word, int (*change)(int)) {
  for (char& c : word) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return word;
}

// "Phong_Size": the first letter of each part in capitals.
std::string TitleCased(std::string word) {
  for (size_t i = 0; i < word.size(); ++i) {
    bool first = i == 0 || word[i - 1] == '_';
    word[i] = static_cast<char>(first ? std::toupper(static_cast<unsigned char>(word[i]))
                                      : std::tolower(static_cast<unsigned char>(word[i])));
  }
  return word;
}

const std::string kDkbKeyword = "it is a keyword of DKBTrace";

TEST(ObjectNames, TheDkbListIsTheReservedWordsOfDkbTrace) {
  std::vector<std::string> listed = Words(ReadFile(ONDREL_WORDS "/dkb_keywords.txt"));
  std::vector<std::string> reserved = Words(kDkbReserved);
  ASSERT_EQ(reserved.size(), 102u);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, reserved);
  StateFixture state;
  state.file.FileFormat = "DKB";
  for (const std::string& word : reserved) {
    for (const std::string& spelled : {word, Cased(word, std::tolower), TitleCased(word)}) {
      EXPECT_EQ(WhyNoObjectName(spelled), kDkbKeyword) << spelled;
    }
  }
}

// The words of POV-Ray that DKBTrace does not have (box, blob, height_field, ...) name a DKB
// object, in every case: so the DKB table holds no word beyond its 102.
TEST(ObjectNames, PovKeywordsThatDkbTraceDoesNotReserveNameADkbObject) {
  std::vector<std::string> reserved = Words(kDkbReserved);
  std::set<std::string> declared;
  for (const std::string& name : Words(ReadFile(ONDREL_WORDS "/dkb_include_names.txt")))
    declared.insert(name);
  StateFixture state;
  state.file.FileFormat = "DKB";
  int taken = 0;
  for (const std::string& word : Words(ReadFile(ONDREL_WORDS "/pov_keywords.txt"))) {
    std::string upper = Cased(word, std::toupper);
    if (std::count(reserved.begin(), reserved.end(), upper) || upper.rfind("END_", 0) == 0 ||
        word[0] == '_')
      continue;
    for (const std::string& spelled : {word, upper, TitleCased(word)}) {
      if (declared.count(spelled)) continue;
      EXPECT_EQ(WhyNoObjectName(spelled), "") << spelled;
      ++taken;
    }
  }
  EXPECT_GT(taken, 1000);
}

// A POV scene file that declares and places an object named `name`.
std::string SceneNaming(const std::string& name) {
  return "#include \"colors.inc\" \n#include \"shapes.inc\" \n#include \"textures.inc\" \n\n"
         "#declare " +
         name + " = \n  object { sphere { < 0 0 0 > 1 } texture { color White } }\n" +
         "light_source { < 0 5 -10 > color White }\n"
         "camera { location < 0 0 -5 > look_at < 0 0 0 > }\n"
         "composite { object { " +
         name + " } }\n";
}

TEST(RenderPovObjectNames, TakenNamesRenderAndRefusedOnesWouldNot) {
  ASSERT_NE(PovrayPath(), "") << "povray is not installed: `make deps` installs it";
  StateFixture state;
  state.file.FileFormat = "POV";
  // Keywords spoil the declaration itself; a name of the include files (Cube, Disk_X) is
  // taken, but then stands for the object in every later statement that uses it.
  std::vector<std::string> names = {"Part_2b", "SPHERE", "End_Part", std::string(79, 'N'),
                                    "sphere",  "union",  "x",        "clock",
                                    "merge",   "White"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 12));
    TempDir dir;
    WriteFile(dir.File("n.pov"), SceneNaming(name));
    PovRender render = RenderPov(dir.path(), "n.pov", 16, 12);
    ASSERT_TRUE(render.ran);
    // A name the program takes renders; one it refuses spoils the scene.
    EXPECT_EQ(render.fault == "", WhyNoObjectName(name) == "") << render.log;
  }
}

}  // namespace
