// The names an object may take: identifiers both scene languages read, and no word that
// the language of the scene file, or its include files, already give a meaning.
#include "app/names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "odlib/odlib.h"

namespace {

// The word lists of words/, made into sorted tables at build time.

// The reserved words of POV-Ray, which it refuses as declared names in every language level
// (POV-Ray 3.7 reserves the later ones in its 1.0 mode as well).
constexpr std::string_view kPovKeywords[] = {
#include "words/pov_keywords.inc"
};

// What the include files of a POV scene file declare (colors.inc, shapes.inc, shapes2.inc,
// shapesq.inc, textures.inc and the files they include), macros too.
constexpr std::string_view kPovIncludeNames[] = {
#include "words/pov_include_names.inc"
};

// The reserved words of DKBTrace 2.12, which reads them in any case; every word that begins
// with "end_" is refused besides.
constexpr std::string_view kDkbKeywords[] = {
#include "words/dkb_keywords.inc"
};

// What the data files of a DKB scene file declare (colors.dat, shapes.dat, shapesq.dat,
// textures.dat).
constexpr std::string_view kDkbIncludeNames[] = {
#include "words/dkb_include_names.inc"
};

// The binary search finds nothing in a table out of order, and finds nothing wrongly: proven
// here, with the search's own comparison, whatever made the tables.
template <size_t N>
constexpr bool StrictlyAscending(const std::string_view (&table)[N]) {
  for (size_t i = 1; i < N; ++i) {
    if (!(table[i - 1] < table[i])) return false;
  }
  return true;
}
static_assert(StrictlyAscending(kPovKeywords));
static_assert(StrictlyAscending(kPovIncludeNames));
static_assert(StrictlyAscending(kDkbKeywords));
static_assert(StrictlyAscending(kDkbIncludeNames));

// The object's name stands in the file as declared and as placed: at most what the name
// field holds.
constexpr size_t kLongestName = 79;

template <size_t N>
bool Holds(const std::string_view (&table)[N], std::string_view word) {
  return std::binary_search(std::begin(table), std::end(table), word);
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsIdentifier(const std::string& name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

// DKBTrace reads its keywords in any case; its list spells them in capitals.
bool IsDkbKeyword(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.rfind("END_", 0) == 0 || Holds(kDkbKeywords, upper);
}

}  // namespace

std::string WhyNoObjectName(const std::string& name) {
  if (name.size() > kLongestName) return "it is longer than 79 characters";
  if (!IsIdentifier(name))
    return "it is no identifier (a letter first, then letters, digits and underscores)";
  if (SceneLang() == Lang::DKB) {
    if (IsDkbKeyword(name)) return "it is a keyword of DKBTrace";
    if (Holds(kDkbIncludeNames, name)) return "the include files declare it";
  } else {
    if (Holds(kPovKeywords, name)) return "it is a keyword of POV-Ray";
    if (Holds(kPovIncludeNames, name)) return "the include files declare it";
  }
  return "";
}
