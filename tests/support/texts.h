// Texts the program writes in many places, as the tests expect them.
#pragma once

#include <string>

// The include lines at the head of every scene file.
inline constexpr const char* kPovIncludes =
    "#include \"colors.inc\" \n#include \"shapes.inc\" \n#include \"shapes2.inc\" \n"
    "#include \"shapesq.inc\" \n#include \"textures.inc\" \n\n";
// POV-Ray 3.7 is told the language and the gamma first.
inline constexpr const char* kPov37Includes =
    "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n\n"
    "#include \"colors.inc\"\n#include \"shapes.inc\"\n#include \"shapes2.inc\"\n"
    "#include \"shapesq.inc\"\n#include \"textures.inc\"\n\n";
inline constexpr const char* kDkbIncludes =
    "#include \"colors.dat\" \n#include \"shapes.dat\" \n#include \"shapesq.dat\" \n"
    "#include \"textures.dat\" \n\n";

// The capped X cylinder from x 0 to x 10 on the axis y 1, z 2, radius 3, in POV-Ray 3.7.
inline constexpr const char* kPov37CappedXCyl =
    "\tcylinder { -x, x, 1\n"
    "\t  scale <5.000000, 3.000000, 3.000000>\n"
    "\t  rotate <0.000000, 0.000000, 0.000000>\n"
    "\t  translate <5.000000, 1.000000, 2.000000>\n"
    "\t}\n"
    "\tsphere { <0.000000, 1.000000, 2.000000>, 3.000000 }\t/* Cylinder Caps */\n"
    "\tsphere { <10.000000, 1.000000, 2.000000>, 3.000000 }\n";

// An empty DKB object declaration named `name` of the CSG type `type`, ended, and its instance.
inline std::string DkbObject(const std::string& name, const std::string& type) {
  return "#declare " + name + " = \n\n  object      \n\n    " + type + "        \n\n" + "    end_" +
         type + "   \n\n  end_object    \n\n" + "composite \n  object  \n    " + name + "    \n" +
         "      scale     < 1.000000 1.000000 1.000000 > \n" +
         "      rotate    < 0.000000 0.000000 0.000000 > \n" +
         "      translate < 0.000000 0.000000 0.000000 > \n" +
         "      texture color White end_texture \n  end_object  \nend_composite \n\n";
}

// `count` of the double horizontal line of the boxes.
inline std::string Bar(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "═";
  return text;
}

// A POV union declaration named `name` up to its members, and its end with the instance.
inline std::string PovOpening(const std::string& name) {
  return "#declare " + name + " = \n\n  object      \n    {         \n     union       \n" +
         "       {      \n";
}

inline std::string PovClosing(const std::string& name) {
  return "       } \n    }    \n\ncomposite \n  {       \n   object \n     {    \n      " + name +
         "  \n" +
         "        scale     < 1.000000 1.000000 1.000000 > \n"
         "        rotate    < 0.000000 0.000000 0.000000 > \n"
         "        translate < 0.000000 0.000000 0.000000 > \n"
         "        texture { color White } \n     }   \n   }     \n\n";
}
