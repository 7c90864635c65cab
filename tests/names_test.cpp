// Object names against what POV-Ray itself reads: the include files it reads with a POV
// scene file, and the names it renders or refuses.
#include "app/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "render/povray.h"
#include "support/harness.h"

namespace {

const std::string kPovIncludeFolder = "/usr/share/povray-3.7/include/";

// The names an include file and the files it includes declare, macros too.
void CollectDeclared(const std::string& file, std::set<std::string>* seen,
                     std::set<std::string>* names) {
  if (!seen->insert(file).second) return;
  std::string text = ReadFile(kPovIncludeFolder + file);
  text = std::regex_replace(text, std::regex(R"re(/\*[\s\S]*?\*/|//[^\n]*)re"), "");
  static const std::regex kDeclare(R"re(#\s*(?:declare|macro)\s+([A-Za-z_][A-Za-z0-9_]*))re");
  static const std::regex kInclude(R"re(#\s*include\s+"([^"]+)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), kDeclare), end; it != end; ++it)
    names->insert((*it)[1]);
  for (std::sregex_iterator it(text.begin(), text.end(), kInclude), end; it != end; ++it) {
    if (std::filesystem::exists(kPovIncludeFolder + (*it)[1].str()))
      CollectDeclared((*it)[1], seen, names);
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
