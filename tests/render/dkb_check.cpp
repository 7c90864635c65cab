// A checker of the DKB 2.12 scene language: keywords in any case, blocks that open with a
// keyword and close with end_ and the same keyword, vectors of three numbers, identifiers
// declared before use (in the file or by the standard data files it includes) and of the
// kind they are used as; and the solids the shapes make, for the boxes they lie in.
#include "render/dkb_check.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "render/dkb_solid.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Words and numbers

enum class Tok { Word, Number, String, Less, Greater, Equals, LBracket, RBracket, End };

// `text` keeps the case it was written in, because identifiers are told apart by case while
// keywords are compared through Canonical. Strings are held without their quotes. `line` counts
// from 1 and is what fault messages name.
struct Token {
  Tok kind;
  std::string text;
  int line;
};

std::string Lower(std::string text) {
  // The casts matter: passing a negative char to tolower is undefined, and bytes above 127 are
  // negative where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The readers took "colour" and "color" alike; one spelling stands for both.
std::string Canonical(const std::string& word) {
  // Works inside longer words too: in "end_colour_map" the "c" of "colour" is copied, "olor" is
  // added and the loop jumps over the five letters after the "c", which yields "end_color_map".
  // The result is lower case and so fits the keyword tables.
  std::string key = Lower(word);
  std::string canonical;
  for (size_t i = 0; i < key.size(); ++i) {
    canonical += key[i];
    if (key.compare(i, 6, "colour") == 0) {
      canonical += "olor";
      i += 5;
    }
  }
  return canonical;
}

std::string Quoted(const std::string& text) {
  return std::string(1, '\'') + text + '\'';
}

std::string At(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// Digits may continue a word but not start one, so a text that begins with a digit goes to Number
// instead.
bool IsWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

class Lexer {
 public:
  // Keeps a reference to the text, so the lexer must not outlive it. The callers build the lexer
  // and call Split in one expression, which also keeps a temporary string alive long enough.
  explicit Lexer(const std::string& text) : text_(text) {}

  // Splits the whole text; returns "" or the first fault.
  std::string Split(std::vector<Token>* tokens) {
    // Blanks go first in each round, so NextToken starts on a real character and can read
    // text_[pos_] without a check. On a fault the tokens read so far stay in the vector, and the
    // callers drop them.
    while (true) {
      std::string fault = SkipBlanksAndComments();
      if (!fault.empty()) return fault;
      if (pos_ >= text_.size()) break;
      Token token{Tok::End, "", line_};
      fault = NextToken(&token);
      if (!fault.empty()) return fault;
      tokens->push_back(token);
    }
    // The closing End token is what the Checker relies on: it can look at the current token
    // without asking whether one is left, and a fault at the end of the file has a line to name.
    tokens->push_back({Tok::End, "end of file", line_});
    return "";
  }

 private:
  std::string SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (text_.compare(pos_, 2, "/*") == 0) {
        int opened = line_;
        size_t close = text_.find("*/", pos_ + 2);
        if (close == std::string::npos) return At(opened, "comment not closed");
        // Line breaks inside the comment have to be counted here, because the jump to its end
        // passes them by; otherwise later faults would name lines too small.
        for (size_t i = pos_; i < close; ++i) line_ += text_[i] == '\n';
        pos_ = close + 2;
      } else {
        break;
      }
    }
    return "";
  }

  // Decides by the first character. Braces and commas, the marks of the later POV-Ray languages,
  // get messages of their own, so a scene written in the wrong dialect is recognised at once.
  std::string NextToken(Token* token) {
    char c = text_[pos_];
    static const std::map<char, Tok> kSingles = {{'<', Tok::Less},
                                                 {'>', Tok::Greater},
                                                 {'=', Tok::Equals},
                                                 {'[', Tok::LBracket},
                                                 {']', Tok::RBracket}};
    if (auto single = kSingles.find(c); single != kSingles.end()) {
      *token = {single->second, std::string(1, c), line_};
      ++pos_;
      return "";
    }
    if (c == '"') return QuotedString(token);
    if (c == '#') return Directive(token);
    if (IsWordStart(c)) {
      *token = {Tok::Word, Word(), line_};
      return "";
    }
    // A minus or plus is part of the number that follows, as there are no expressions; with no
    // number behind it Number reports a fault.
    if (IsDigit(c) || c == '.' || c == '-' || c == '+') return Number(token);
    if (c == '{' || c == '}') {
      return At(line_,
                std::string("'") + c + "' is not DKB: a block closes with end_ and its keyword");
    }
    if (c == ',') return At(line_, "',' is not DKB: numbers are separated by blanks");
    return At(line_, std::string("unexpected character '") + c + "'");
  }

  std::string Word() {
    size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // "#" before include and declare is taken and ignored.
  std::string Directive(Token* token) {
    // Drops the "#", so "#declare" and "declare" become the same word token and the Checker needs
    // one rule for both. The token keeps the word as written.
    ++pos_;
    std::string word = Word();
    std::string key = Lower(word);
    if (key != "include" && key != "declare") return At(line_, "'#" + word + "' is not DKB");
    *token = {Tok::Word, word, line_};
    return "";
  }

  std::string QuotedString(Token* token) {
    // Looks for a quote or a line break, whichever comes first, so a forgotten quote is reported
    // on its own line and does not swallow the lines below. There is no escape for a quote inside
    // a string.
    size_t close = text_.find_first_of("\"\n", pos_ + 1);
    if (close == std::string::npos || text_[close] != '"') return At(line_, "string not closed");
    *token = {Tok::String, text_.substr(pos_ + 1, close - pos_ - 1), line_};
    pos_ = close + 1;
    return "";
  }

  std::string Number(Token* token) {
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    std::strtod(start, &end);
    // A sign or a point that starts no number, and text glued to a number, are faults.
    if (end == start || (*end != '\0' && IsWordChar(*end))) {
      size_t stop = text_.find_first_of(" \t\n<>", pos_);
      std::string glued = text_.substr(pos_, stop - pos_);
      return At(line_, Quoted(glued) + " is not a number");
    }
    // DKBTrace's tokenizer holds a word of at most 39 characters; a sign is a word of its own.
    constexpr size_t kLongestWord = 39;
    // The sign is left out of the count, so a minus with 39 characters after it still passes and
    // 40 do not. The point and an exponent do count.
    const char* digits = (*start == '-' || *start == '+') ? start + 1 : start;
    if (static_cast<size_t>(end - digits) > kLongestWord) return At(line_, "String too long");
    *token = {Tok::Number, std::string(start, static_cast<size_t>(end - start)), line_};
    pos_ += static_cast<size_t>(end - start);
    return "";
  }

  const std::string& text_;
  size_t pos_ = 0;
  int line_ = 1;
};

// ---------------------------------------------------------------------------------------------
// The language as data

// What a declared identifier stands for.
enum class Kind { Object, Composite, Shape, Texture, Color, ViewPoint, Float, Vector, Fog };

// Where an item may stand: the contexts of the blocks.
enum Context : unsigned {
  // Each context is a bit of its own, so one item can be allowed in several kinds of block.
  kInShape = 1,
  kInObject = 2,
  kInComposite = 4,
  kInTexture = 8,
  kInView = 16,
  kInFog = 32,
};

// Items: a keyword and its arguments ("v" a vector, "f" a number, "c" a colour, "k" the
// keyword color followed by a colour).
struct ItemRule {
  // The keyword is stored as Canonical gives it, lower case and with the spelling "color"; an
  // entry in another form would not be found.
  const char* keyword;
  const char* args;
  unsigned where;
};

constexpr unsigned kPlaced = kInShape | kInObject | kInComposite | kInTexture;

// A scene that uses a keyword missing here fails as holding an undeclared identifier. `where` must
// list each block the item may stand in, since FindItem passes over a row whose contexts do not
// include the current one.
const ItemRule kItems[] = {
    {"scale", "v", kPlaced},
    {"rotate", "v", kPlaced},
    {"translate", "v", kPlaced},
    {"inverse", "", kInShape},
    {"color", "c", kInShape | kInObject | kInTexture | kInFog},
    {"light_source", "", kInObject},
    {"no_shadow", "", kInObject},
    {"location", "v", kInView},
    {"direction", "v", kInView},
    {"up", "v", kInView},
    {"right", "v", kInView},
    {"sky", "v", kInView},
    {"look_at", "v", kInView},
    {"distance", "f", kInFog},
    {"ambient", "f", kInTexture},
    {"diffuse", "f", kInTexture},
    {"brilliance", "f", kInTexture},
    {"phong", "f", kInTexture},
    {"phong_size", "f", kInTexture},
    {"specular", "f", kInTexture},
    {"roughness", "f", kInTexture},
    {"reflection", "f", kInTexture},
    {"refraction", "f", kInTexture},
    {"ior", "f", kInTexture},
    {"turbulence", "f", kInTexture},
    {"octaves", "f", kInTexture},
    {"frequency", "f", kInTexture},
    {"phase", "f", kInTexture},
    {"ripples", "f", kInTexture},
    {"waves", "f", kInTexture},
    {"bumps", "f", kInTexture},
    {"dents", "f", kInTexture},
    {"wrinkles", "f", kInTexture},
    {"metallic", "", kInTexture},
    {"checker", "kk", kInTexture},
    {"gradient", "v", kInTexture},
    {"wood", "", kInTexture},
    {"marble", "", kInTexture},
    {"bozo", "", kInTexture},
    {"spotted", "", kInTexture},
    {"agate", "", kInTexture},
    {"granite", "", kInTexture},
    {"onion", "", kInTexture},
    {"leopard", "", kInTexture},
};

// Families of blocks, for what a block may hold.
enum Family : unsigned {
  kShapes = 1,
  kObjectBlock = 2,
  kCompositeBlock = 4,
  kTextureBlock = 8,
  kBounds = 16,
  kColorMap = 32,
};

struct BlockRule {
  const char* keyword;
  const char* params;  // fixed parameters, taken unless an identifier of the block's sort leads
  unsigned context;    // the items allowed inside
  unsigned children;   // the families of blocks allowed inside
  unsigned family;     // the family of the block itself
  Kind kind;           // what a declaration of the block stands for
  const char* closer;
};

// A context of 0 means that the block takes no items, since no bit can match. A family of 0 means
// that no other block can hold it, which leaves view_point, fog and default to the top of the file
// or a declaration. The closer is spelled out because bounded_by, clipped_by and smooth names such
// as "end_bound" do not follow one pattern.
const BlockRule kBlocks[] = {
    {"sphere", "vf", kInShape, kTextureBlock, kShapes, Kind::Shape, "end_sphere"},
    {"plane", "vf", kInShape, kTextureBlock, kShapes, Kind::Shape, "end_plane"},
    {"triangle", "vvv", kInShape, kTextureBlock, kShapes, Kind::Shape, "end_triangle"},
    {"smooth_triangle", "vvvvvv", kInShape, kTextureBlock, kShapes, Kind::Shape,
     "end_smooth_triangle"},
    {"quadric", "vvvf", kInShape, kTextureBlock, kShapes, Kind::Shape, "end_quadric"},
    {"union", "", kInShape, kShapes | kTextureBlock, kShapes, Kind::Shape, "end_union"},
    {"intersection", "", kInShape, kShapes | kTextureBlock, kShapes, Kind::Shape,
     "end_intersection"},
    {"difference", "", kInShape, kShapes | kTextureBlock, kShapes, Kind::Shape, "end_difference"},
    {"object", "", kInObject, kShapes | kTextureBlock | kBounds, kObjectBlock, Kind::Object,
     "end_object"},
    {"composite", "", kInComposite, kObjectBlock | kCompositeBlock | kBounds, kCompositeBlock,
     Kind::Composite, "end_composite"},
    {"texture", "", kInTexture, kColorMap, kTextureBlock, Kind::Texture, "end_texture"},
    {"view_point", "", kInView, 0, 0, Kind::ViewPoint, "end_view_point"},
    {"bounded_by", "", 0, kShapes, kBounds, Kind::Shape, "end_bound"},
    {"clipped_by", "", 0, kShapes, kBounds, Kind::Shape, "end_clip"},
    {"fog", "", kInFog, 0, 0, Kind::Fog, "end_fog"},
    {"default", "", 0, kTextureBlock, 0, Kind::Texture, "end_default"},
    {"color_map", "", 0, 0, kColorMap, Kind::Texture, "end_color_map"},
};

// The identifiers each standard data file declares.
struct DataFile {
  const char* name;
  Kind kind;
  std::vector<const char*> names;
  const char* shape;  // for shapes: the keyword of the block each one is
};

// One file may have several rows, as shapes.dat has for its two sorts of shape. "Gold" is both a
// colour and a texture: identifiers live in a single map, so the file included later decides what
// it stands for.
const DataFile kDataFiles[] = {
    {"colors.dat",
     Kind::Color,
     {"Red",        "Green",      "Blue",          "Yellow",        "Cyan",        "Magenta",
      "Clear",      "White",      "Black",         "Gray05",        "Gray10",      "Gray15",
      "Gray20",     "Gray25",     "Gray30",        "Gray35",        "Gray40",      "Gray45",
      "Gray50",     "Gray55",     "Gray60",        "Gray65",        "Gray70",      "Gray75",
      "Gray80",     "Gray85",     "Gray90",        "Gray95",        "DimGray",     "DimGrey",
      "Gray",       "Grey",       "LightGray",     "LightGrey",     "VLightGray",  "VLightGrey",
      "Aquamarine", "BlueViolet", "Brown",         "CadetBlue",     "Coral",       "CornflowerBlue",
      "DarkGreen",  "DarkOrchid", "DarkSlateBlue", "DarkTurquoise", "Firebrick",   "ForestGreen",
      "Gold",       "Goldenrod",  "GreenYellow",   "IndianRed",     "Khaki",       "LightBlue",
      "LimeGreen",  "Maroon",     "MidnightBlue",  "Navy",          "NavyBlue",    "Orange",
      "OrangeRed",  "Orchid",     "PaleGreen",     "Pink",          "Plum",        "Salmon",
      "SeaGreen",   "Sienna",     "SkyBlue",       "SlateBlue",     "SpringGreen", "SteelBlue",
      "Tan",        "Thistle",    "Turquoise",     "Violet",        "VioletRed",   "Wheat",
      "YellowGreen"},
     ""},
    {"shapes.dat",
     Kind::Shape,
     {"Cube", "Tetrahedron", "X_Disk", "Y_Disk", "Z_Disk", "Hexagon"},
     "intersection"},
    {"shapes.dat",
     Kind::Shape,
     {"Sphere", "Cylinder_X", "Cylinder_Y", "Cylinder_Z", "Cone_X", "Cone_Y", "Cone_Z", "Plane_YZ",
      "Plane_XZ", "Plane_XY", "Paraboloid_X", "Paraboloid_Y", "Paraboloid_Z", "Hyperboloid",
      "Hyperboloid_Y"},
     "quadric"},
    {"shapesq.dat",
     Kind::Shape,
     {"Bicorn",           "Crossed_Trough",  "Cubic_Cylinder",
      "Cubic_Saddle_1",   "Devils_Curve",    "Folium",
      "Glob_5",           "Twin_Glob",       "Helix",
      "Helix_1",          "Lemniscate",      "Quartic_Loop_1",
      "Monkey_Saddle",    "Piriform",        "Quartic_Paraboloid",
      "Quartic_Cylinder", "Steiner_Surface", "Torus_40_12",
      "Witch_Hat",        "Sinsurf"},
     "quartic"},
    {"textures.dat",
     Kind::Texture,
     {"Shiny",         "Dull",        "Mirror",         "Luminous",    "Glass",
      "Glass2",        "Glass3",      "Jade",           "Red_Marble",  "White_Marble",
      "Blood_Marble",  "Blue_Agate",  "Sapphire_Agate", "Brown_Agate", "Pink_Granite",
      "PinkAlabaster", "Cherry_Wood", "Pine_Wood",      "Dark_Wood",   "Tan_Wood",
      "White_Wood",    "Tom_Wood",    "Metal",          "Chrome",      "Brass",
      "Gold",          "Silver"},
     ""},
};

// What the shapes of the data files are made of, where the checker follows them: DKB text of
// the declared value, read when the file is included. A disk spans 0 to 1 along its axis with
// radius 1; a cone is the open double cone about the origin with its apex there.
struct DataShape {
  const char* file;
  const char* name;
  const char* value;
};

// The order counts: the disks refer to the cylinders, whose solids must have been read by then. In
// a disk, the plane at distance 0 is turned inside out by `inverse`, and together with the plane
// at distance 1 it leaves the slab from 0 to 1. The Cube's six planes at distance 1 leave -1 to 1
// on each axis.
const DataShape kDataShapes[] = {
    {"shapes.dat", "Sphere", "quadric <1 1 1> <0 0 0> <0 0 0> -1 end_quadric"},
    {"shapes.dat", "Cylinder_X", "quadric <0 1 1> <0 0 0> <0 0 0> -1 end_quadric"},
    {"shapes.dat", "Cylinder_Y", "quadric <1 0 1> <0 0 0> <0 0 0> -1 end_quadric"},
    {"shapes.dat", "Cylinder_Z", "quadric <1 1 0> <0 0 0> <0 0 0> -1 end_quadric"},
    {"shapes.dat", "Cone_X", "quadric <-1 1 1> <0 0 0> <0 0 0> 0 end_quadric"},
    {"shapes.dat", "Cone_Y", "quadric <1 -1 1> <0 0 0> <0 0 0> 0 end_quadric"},
    {"shapes.dat", "Cone_Z", "quadric <1 1 -1> <0 0 0> <0 0 0> 0 end_quadric"},
    {"shapes.dat", "Cube",
     "intersection plane <0 0 1> 1 end_plane plane <0 0 -1> 1 end_plane "
     "plane <0 1 0> 1 end_plane plane <0 -1 0> 1 end_plane "
     "plane <1 0 0> 1 end_plane plane <-1 0 0> 1 end_plane end_intersection"},
    {"shapes.dat", "X_Disk",
     "intersection quadric Cylinder_X end_quadric plane <1 0 0> 0 inverse end_plane "
     "plane <1 0 0> 1 end_plane end_intersection"},
    {"shapes.dat", "Y_Disk",
     "intersection quadric Cylinder_Y end_quadric plane <0 1 0> 0 inverse end_plane "
     "plane <0 1 0> 1 end_plane end_intersection"},
    {"shapes.dat", "Z_Disk",
     "intersection quadric Cylinder_Z end_quadric plane <0 0 1> 0 inverse end_plane "
     "plane <0 0 1> 1 end_plane end_intersection"},
};

const BlockRule* FindBlock(const std::string& key) {
  for (const BlockRule& rule : kBlocks) {
    if (key == rule.keyword) return &rule;
  }
  return nullptr;
}

// Null both for a word that is no item and for an item that may not stand in this context.
// IsKeyword tells the two apart when the fault is worded.
const ItemRule* FindItem(const std::string& key, unsigned context) {
  for (const ItemRule& rule : kItems) {
    if (key == rule.keyword && (rule.where & context)) return &rule;
  }
  return nullptr;
}

// Wants the canonical form of the word. Items count wherever they are allowed, so a misplaced
// "location" is reported as misplaced rather than undeclared. No such word can be declared as a
// name either, nor can one that begins with "end_".
bool IsKeyword(const std::string& key) {
  if (FindBlock(key) || key.rfind("end_", 0) == 0) return true;
  for (const ItemRule& rule : kItems) {
    if (key == rule.keyword) return true;
  }
  for (const char* word :
       {"include", "declare", "max_trace_level", "red", "green", "blue", "alpha"}) {
    if (key == word) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The reader

struct Declared {
  // Kind and shape decide where the identifier may be used. The solid is separate knowledge: it
  // may remain Unknown while the checking of the language goes on as usual.
  Kind kind;
  std::string shape;                 // for shapes: the keyword of the block it is
  Solid solid = Solid::Unknown();    // for shapes and objects: what it is made of
  std::vector<double> numbers = {};  // for a number or a vector: its value
};

bool IsShapeBlock(const BlockRule& rule) {
  return rule.family == kShapes;
}

// The solid of a shape block from its fixed parameters, in the order they were read.
Solid SolidOf(const std::string& keyword, const std::vector<double>& n) {
  // Three numbers from index i on. The size tests in front of each use keep it from reading past
  // the end.
  auto at = [&n](size_t i) { return Vec3{n[i], n[i + 1], n[i + 2]}; };
  if (keyword == "sphere" && n.size() == 4) return Solid::Sphere(at(0), n[3]);
  if (keyword == "plane" && n.size() == 4) return Solid::Plane(at(0), n[3]);
  if (keyword == "triangle" && n.size() == 9) return Solid::Points({at(0), at(3), at(6)});
  // The 18 numbers are point and normal by turns. The points start at 0, 6 and 12; the normals at
  // 3, 9 and 15 do not affect the box.
  if (keyword == "smooth_triangle" && n.size() == 18) {
    return Solid::Points({at(0), at(6), at(12)});
  }
  if (keyword == "quadric" && n.size() == 10) return Solid::Quadric(at(0), at(3), at(6), n[9]);
  // The three combining shapes have no parameters and start out empty; Member adds their parts as
  // they are read.
  if (keyword == "union") return Solid::Union();
  if (keyword == "intersection") return Solid::Intersection();
  if (keyword == "difference") return Solid::Difference();
  return Solid::Unknown();
}

class Checker {
 public:
  // The tokens must end with an End token, as Split leaves them.
  explicit Checker(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::string Run() {
    // Stops at the first statement that fails. Afterwards an empty fault_ means that the text was
    // read through to its end.
    while (Peek().kind != Tok::End && Statement()) {
    }
    return fault_;
  }

  // The pointer leads into this checker's own map, so it is good only as long as the checker
  // lives.
  const Declared* Find(const std::string& name) const {
    auto found = ids_.find(name);
    return found == ids_.end() ? nullptr : &found->second;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  // Stays on the End token instead of stepping past it, so reading on at the end of the file
  // yields End again. The tokens do not change after construction, which is why a reference taken
  // from Peek can still be used after Next.
  const Token& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  std::string Key(const Token& token) const {
    return token.kind == Tok::Word ? Canonical(token.text) : "";
  }

  bool Fail(int line, const std::string& what) {
    // The first fault wins. Inner methods report before outer ones, so the precise message stays
    // and a general one such as "bad arguments" cannot replace it. Returning false lets callers
    // fail in a single statement.
    if (fault_.empty()) fault_ = At(line, what);
    return false;
  }

  // A word that is no keyword and was not declared.
  bool Unknown(const Token& token, const std::string& where) {
    // Three answers in turn: the file ended, the name was not declared, or the word or sign is
    // known but does not belong here. It returns false in each case, like Fail.
    if (token.kind == Tok::End) return Fail(token.line, "end of file " + where);
    if (token.kind == Tok::Word && !IsKeyword(Key(token)) && !ids_.count(token.text)) {
      return Fail(token.line, "undeclared identifier '" + token.text + "'");
    }
    return Fail(token.line, "'" + token.text + "' cannot stand " + where);
  }

  const Declared* Identifier(const Token& token) const {
    if (token.kind != Tok::Word) return nullptr;
    // Looked up by the text as written, so "cube" does not find "Cube", whereas keywords match in
    // any case.
    auto found = ids_.find(token.text);
    return found == ids_.end() ? nullptr : &found->second;
  }

  bool Statement() {
    const Token& token = Peek();
    std::string key = Key(token);
    if (key == "include") return Include();
    if (key == "declare") return Declare();
    if (key == "max_trace_level") {
      Next();
      return Float();
    }
    // Shapes and textures are missing here on purpose of the rule: they may be declared or stand
    // inside another block, but not alone at the top. The solid read is thrown away, since boxes
    // are asked for by declared name.
    static const std::set<std::string> kTopBlocks = {"object", "composite", "view_point", "fog",
                                                     "default"};
    if (kTopBlocks.count(key)) {
      Next();
      Solid solid = Solid::Unknown();
      return Block(*FindBlock(key), token.line, &solid);
    }
    return Unknown(token, "at the top of the file");
  }

  bool Include() {
    Next();
    const Token& name = Next();
    if (name.kind != Tok::String) return Fail(name.line, "include wants a file name in quotes");
    // Runs through the whole table without stopping at the first match, because a file may have
    // more than one row. A file that is not in the table declares nothing and is no fault; its
    // names then fail where they are used.
    for (const DataFile& file : kDataFiles) {
      if (name.text != file.name) continue;
      for (const char* id : file.names) ids_[id] = {file.kind, file.shape};
    }
    // Has to follow the loop above: DataValue fills in the solid of a name already entered there
    // and compares its kind and shape.
    for (const DataShape& shape : kDataShapes) {
      if (name.text == shape.file && !DataValue(shape)) return false;
    }
    return true;
  }

  // Reads the value of a data file's shape, as declared there, for its solid.
  bool DataValue(const DataShape& shape) {
    std::vector<Token> tokens;
    std::string fault = Lexer(shape.value).Split(&tokens);
    Checker reader(std::move(tokens));
    // The inner reader works on a copy of the identifiers, so the text of X_Disk can refer to
    // Cylinder_X, while nothing it does can change this checker's map.
    reader.ids_ = ids_;
    Declared value{Kind::Float, ""};
    // The whole text must be one value: tokens left over make it fail, as does a value of another
    // kind or shape than kDataFiles states. That keeps the two tables in agreement.
    if (fault.empty() && reader.DeclaredValue(&value) && reader.Peek().kind == Tok::End) {
      Declared& declared = ids_[shape.name];
      if (declared.kind == value.kind && declared.shape == value.shape) {
        declared.solid = value.solid;
        return true;
      }
    }
    if (fault.empty()) fault = reader.fault_;
    return Fail(Peek().line, std::string("the value of ") + shape.name + " is not read: " + fault);
  }

  bool Declare() {
    Next();
    const Token& name = Next();
    // The name is tested in canonical form, so "Sphere" cannot be declared by a scene, although
    // shapes.dat has it. Include writes to the map directly and does not pass this test.
    if (name.kind != Tok::Word || IsKeyword(Key(name))) {
      return Fail(name.line, "declare wants a name, not '" + name.text + "'");
    }
    if (Next().kind != Tok::Equals) return Fail(name.line, "declare wants '=' after the name");
    Declared value{Kind::Float, ""};
    if (!DeclaredValue(&value)) return false;
    // Entered only after the value has been read, so a value cannot use its own new name: if the
    // name was declared before, it still has the old meaning there. A second declaration replaces
    // the first.
    ids_[name.text] = value;
    return true;
  }

  bool DeclaredValue(Declared* value) {
    const Token& token = Peek();
    std::string key = Key(token);
    // Blocks are looked for before identifiers, so a word that is a block keyword in any case
    // opens a block here.
    if (const BlockRule* rule = FindBlock(key)) {
      Next();
      *value = {rule->kind, rule->family == kShapes ? key : ""};
      return Block(*rule, token.line, &value->solid);
    }
    if (key == "color") {
      Next();
      *value = {Kind::Color, ""};
      return Color();
    }
    if (token.kind == Tok::Less) {
      *value = {Kind::Vector, ""};
      return Vector(&value->numbers);
    }
    const Declared* id = Identifier(token);
    // What remains is a number or a declared name. The name's whole entry is copied, solid and
    // numbers included, so a later change of the original does not reach the copy.
    if (token.kind != Tok::Number && !id) return Unknown(token, "after '='");
    *value = id ? *id : Declared{Kind::Float, "", Solid::Unknown(), {Value(token)}};
    Next();
    return true;
  }

  // The block's keyword has been read; reads up to and including its closing keyword, and
  // makes `solid` what the block makes.
  bool Block(const BlockRule& rule, int opened, Solid* solid) {
    // `opened` is the line of the opening keyword. It goes into the messages because a block that
    // is not closed is often noticed far below.
    std::string where =
        "in " + std::string(rule.keyword) + " opened on line " + std::to_string(opened);
    int shapes = 0;
    *solid = Solid::Unknown();
    if (!Leading(rule, &shapes, solid)) return false;
    while (true) {
      const Token& token = Peek();
      std::string key = Key(token);
      // The order of the tests matters. The block's own closer comes first; other words that begin
      // with "end_" are then known to close the wrong block and can be reported as such, before
      // Member would call them misplaced.
      if (key == rule.closer) {
        Next();
        return Closed(rule, shapes, opened);
      }
      if (token.kind == Tok::End) return Fail(token.line, "end of file " + where);
      if (key.rfind("end_", 0) == 0) {
        return Fail(token.line, token.text + " closes " + rule.keyword + " opened on line " +
                                    std::to_string(opened));
      }
      if (!Member(rule, where, &shapes, solid)) return false;
    }
  }

  // What opens a block: an identifier of its own sort, or its fixed parameters. A shape's
  // identifier opens only a block of the shape it was declared as.
  bool Leading(const BlockRule& rule, int* shapes, Solid* solid) {
    const Token& token = Peek();
    // Trace of "quadric Cylinder_Y": the identifier is a shape declared as a quadric, so it opens
    // the block and hands over its solid. "sphere Cube" fails, because Cube is an intersection.
    const Declared* id = Identifier(token);
    bool ownSort =
        id && id->kind == rule.kind && (rule.kind != Kind::Shape || id->shape == rule.keyword);
    if (ownSort && rule.family != kBounds) {
      // An object identifier already brings its one shape, so it is counted. Without that, "object
      // Thing end_object" would be refused by Closed as empty, and a second shape beside it would
      // go unnoticed.
      Next();
      *shapes += rule.kind == Kind::Object;
      *solid = id->solid;
      return true;
    }
    // Number and vector identifiers are let through, since they may be the first fixed parameter,
    // such as the centre of a sphere.
    if (IsShapeBlock(rule) && id && id->kind != Kind::Float && id->kind != Kind::Vector) {
      return Fail(token.line, "Identifier " + token.text + " is the wrong type");
    }
    if (rule.family == kColorMap) return ColorMapEntries();
    std::vector<double> numbers;
    if (!Arguments(rule.params, token.line, &numbers)) return false;
    *solid = SolidOf(rule.keyword, numbers);
    return true;
  }

  bool Closed(const BlockRule& rule, int shapes, int opened) {
    // Only objects have this rule: exactly one shape. A shape inside bounded_by or clipped_by is
    // counted by that inner block, so bounds neither fill an object nor overfill it.
    if (rule.kind != Kind::Object || rule.family != kObjectBlock) return true;
    if (shapes == 0) return Fail(opened, "object opened here holds no shape");
    if (shapes > 1) return Fail(opened, "object opened here holds more than one shape");
    return true;
  }

  bool Member(const BlockRule& rule, const std::string& where, int* shapes, Solid* solid) {
    const Token& token = Peek();
    std::string key = Key(token);
    // A block that is known but not allowed here falls through to the items and ends in Unknown,
    // which reports it as misplaced.
    if (const BlockRule* child = FindBlock(key); child && (child->family & rule.children)) {
      Next();
      Solid part = Solid::Unknown();
      if (!Block(*child, token.line, &part)) return false;
      if (IsShapeBlock(*child)) {
        ++*shapes;
        // A union, intersection or difference gathers its members; an object is its shape.
        if (IsShapeBlock(rule)) {
          solid->Add(std::move(part));
        } else {
          *solid = std::move(part);
        }
      } else if (key == "clipped_by") {
        *solid = Solid::Unknown();
      }
      return true;
    }
    if (const ItemRule* item = FindItem(key, rule.context)) {
      Next();
      std::vector<double> numbers;
      if (!Arguments(item->args, token.line, &numbers)) return false;
      // Items in a texture or a composite are checked but do not move the solid: a texture's scale
      // changes the pattern, not the shape.
      if (rule.kind == Kind::Shape || rule.kind == Kind::Object) Move(key, numbers, solid);
      return true;
    }
    return Unknown(token, where);
  }

  // Scale, rotate, translate and inverse move or turn inside out all the block holds so far.
  static void Move(const std::string& key, const std::vector<double>& numbers, Solid* solid) {
    // The calls act in the order written. A unit sphere at the origin translated by <1 0 0> and
    // then scaled by <2 2 2> lies around x = 2; with the two swapped it lies around x = 1.
    if (key == "inverse") {
      solid->Invert();
      return;
    }
    // Items without a vector, such as color or no_shadow, also arrive here and leave the solid as
    // it is.
    if (numbers.size() != 3) return;
    Vec3 by{numbers[0], numbers[1], numbers[2]};
    if (key == "scale") solid->Scale(by);
    if (key == "rotate") solid->Rotate(by);
    if (key == "translate") solid->Translate(by);
  }

  // Reads the arguments and adds the numbers of the vectors and numbers among them.
  bool Arguments(const std::string& args, int line, std::vector<double>* numbers) {
    // A letter other than v, f and c is taken as "k", so a new letter in the tables needs a branch
    // of its own. The numbers are added in reading order, on which SolidOf's indexes depend.
    for (char arg : args) {
      bool ok = arg == 'v'   ? Vector(numbers)
                : arg == 'f' ? Float(numbers)
                : arg == 'c' ? Color()
                             : ColorItem();
      if (!ok) return Fail(line, "bad arguments");
    }
    return true;
  }

  static double Value(const Token& token) {
    return token.kind == Tok::Number ? std::strtod(token.text.c_str(), nullptr) : 0;
  }

  // `numbers` may be null when only the form is checked, as for max_trace_level or the parts of a
  // colour.
  bool Float(std::vector<double>* numbers = nullptr) {
    const Token& token = Peek();
    const Declared* id = Identifier(token);
    if (token.kind == Tok::Number || (id && id->kind == Kind::Float)) {
      if (numbers) {
        if (id) {
          numbers->insert(numbers->end(), id->numbers.begin(), id->numbers.end());
        } else {
          numbers->push_back(Value(token));
        }
      }
      Next();
      return true;
    }
    if (token.kind == Tok::Less) return Fail(token.line, "a number is wanted, not a vector");
    return Unknown(token, "where a number is wanted");
  }

  bool Vector(std::vector<double>* numbers = nullptr) {
    const Token& open = Peek();
    const Declared* id = Identifier(open);
    // A declared vector stands for all three numbers at once and brings its own value along.
    if (id && id->kind == Kind::Vector) {
      if (numbers) numbers->insert(numbers->end(), id->numbers.begin(), id->numbers.end());
      Next();
      return true;
    }
    if (open.kind != Tok::Less) return Unknown(open, "where a vector is wanted");
    Next();
    int count = 0;
    while (Peek().kind != Tok::Greater) {
      const Token& token = Peek();
      const Declared* number = Identifier(token);
      // Tested before Float is called so that the fault says "in a vector". This also ends the
      // loop at the end of the file, where no ">" will come.
      if (token.kind != Tok::Number && !(number && number->kind == Kind::Float)) {
        return Unknown(token, "in a vector");
      }
      if (!Float(numbers)) return false;
      ++count;
    }
    Next();
    // Checked after the loop so that the message can give the number found: "<1 2>" is reported as
    // a vector of 2 numbers, on the line where it opened.
    if (count != 3) {
      return Fail(open.line, "vector of " + std::to_string(count) + " numbers, DKB wants three");
    }
    return true;
  }

  // A colour: a colour identifier, or red, green, blue and alpha with their numbers.
  bool Color() {
    const Token& token = Peek();
    const Declared* id = Identifier(token);
    // The identifier has to be tried first: "Red" from colors.dat has the canonical form "red",
    // and the loop below would take it for the keyword and want a number after it.
    if (id && id->kind == Kind::Color) {
      Next();
      return true;
    }
    int parts = 0;
    // The parts may come in any order and number, but at least one is needed. The loop ends at the
    // first word that is none of the four and leaves it for the caller.
    for (std::string key = Key(Peek());
         key == "red" || key == "green" || key == "blue" || key == "alpha"; key = Key(Peek())) {
      Next();
      if (!Float()) return false;
      ++parts;
    }
    return parts > 0 || Unknown(token, "where a colour is wanted");
  }

  bool ColorItem() {
    const Token& token = Peek();
    if (Key(token) != "color") return Fail(token.line, "'color' is wanted here");
    Next();
    return Color();
  }

  // Entries "[ from to color A color B ]".
  bool ColorMapEntries() {
    // Ends at the first token that is not "[", so a map without entries passes here and Block then
    // looks for the closer.
    while (Peek().kind == Tok::LBracket) {
      Next();
      if (!Float() || !Float() || !ColorItem() || !ColorItem()) return false;
      if (Next().kind != Tok::RBracket) return Fail(Peek().line, "']' is wanted");
    }
    return true;
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  std::map<std::string, Declared> ids_;
  std::string fault_;
};

}  // namespace

// Returns "" for a text that keeps the rules, otherwise the first fault with its line. Faults of
// the lexer come first, since nothing is checked until the whole text has been split.
std::string CheckDkbScene(const std::string& text) {
  std::vector<Token> tokens;
  std::string fault = Lexer(text).Split(&tokens);
  if (!fault.empty()) return fault;
  return Checker(std::move(tokens)).Run();
}

std::string DkbShapeBoxes(const std::string& text, const std::string& object,
                          std::vector<std::string>* boxes) {
  std::vector<Token> tokens;
  std::string fault = Lexer(text).Split(&tokens);
  if (!fault.empty()) return fault;
  Checker checker(std::move(tokens));
  // The whole text is checked before the object is looked up, so a fault elsewhere in the scene
  // also prevents boxes.
  fault = checker.Run();
  if (!fault.empty()) return fault;
  const Declared* declared = checker.Find(object);
  // A name declared as something else, such as a composite or a bare shape, gets the same answer
  // as one that was not declared.
  if (!declared || declared->kind != Kind::Object) return "no object " + Quoted(object);
  for (const Solid& shape : declared->solid.Shapes()) {
    std::optional<Box> box = shape.Bounds();
    // One entry is added per shape, behind whatever `boxes` already holds. A shape whose extent is
    // not known still gets its entry, so the count of entries matches the count of shapes.
    boxes->push_back(box ? BoxText(*box) : "unknown");
  }
  return "";
}
