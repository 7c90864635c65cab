// Boxes and prompts shared by every screen of the program.
#include "console/screen.h"

#include "console/console.h"

namespace {
constexpr int kBoxWidth = 56;
}

std::string Repeat(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(piece);
  return text;
}

// Neither count may be negative: the cast to size_t would turn it into a huge length.
std::string Padded(int lead, std::string_view title, int trail) {
  return std::string(static_cast<size_t>(lead), ' ') + std::string(title) +
         std::string(static_cast<size_t>(trail), ' ');
}

// `inner` is neither padded nor cut, so it must fill 56 columns itself or the right border shifts:
// a 16-column title needs blanks adding up to 40, as Padded(20, title, 20) gives.
void HeadingBox(std::string_view inner, int emptyLines) {
  Print("╔" + Repeat("═", kBoxWidth) + "╗\n");
  Print("║" + std::string(inner) + "║\n");
  Print("╚" + Repeat("═", kBoxWidth) + "╝\n");
  Print(std::string(static_cast<size_t>(emptyLines), '\n'));
}

// The span points into the list's own array, which outlives this call, and the lines are printed
// before it returns.
void DiagramBox(std::initializer_list<std::string_view> inner) {
  DiagramBox(std::span<const std::string_view>(inner.begin(), inner.size()));
}

void DiagramBox(std::span<const std::string_view> inner) {
  Print("╔" + Repeat("═", kBoxWidth) + "╗\n");
  for (std::string_view line : inner) Print("║" + std::string(line) + "║\n");
  Print("╚" + Repeat("═", kBoxWidth) + "╝\n\n");
}

std::string ExitLine(const std::string& name, unsigned long long bytes) {
  if (name.empty()) return "No scene file was open";
  return "Scene file " + name + " written: " + WithThousands(bytes) + " bytes";
}

void PressEnterToReturn() {
  NoteIgnored();
  Print("Press Enter to Return ");
  GetKey();
}

// True tells the caller to give up, as StartConstruction does with the reason from WhyNotReady.
bool SayRefusal(const std::string& why) {
  if (why.empty()) return false;
  Print("Error: " + why + "\n\n");
  PressEnterToReturn();
  return true;
}
