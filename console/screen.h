// Boxes and prompts shared by every screen of the program.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// `count` copies of `piece` (box characters are several bytes in UTF-8).
std::string Repeat(std::string_view piece, int count);
// `title` with `lead` blanks before it and `trail` blanks after it.
std::string Padded(int lead, std::string_view title, int trail);

// The three-line box, 56 columns inside, that begins the screens below the menus, with
// `emptyLines` empty lines after it.
void HeadingBox(std::string_view inner, int emptyLines = 1);
// The taller box of the forms that place a unit shape: one printed line per inner line.
void DiagramBox(std::initializer_list<std::string_view> inner);
void DiagramBox(std::span<const std::string_view> inner);
// "Press Enter to Return " and one key: the end of every refusal.
void PressEnterToReturn();
// False for an empty `why`; else prints "Error: " and `why` at the cursor, then
// PressEnterToReturn, and returns true.
bool SayRefusal(const std::string& why);

// The line a run on a terminal ends with: the scene file `name` left whole, of `bytes`
// bytes, or, with no name, that no scene file was open.
std::string ExitLine(const std::string& name, unsigned long long bytes);
