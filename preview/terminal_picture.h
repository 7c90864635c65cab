// A picture drawn in the terminal: the one file that uses libchafa.
#pragma once

#include <string>

#include "preview/png_pixels.h"

// Whether the terminal named by TERM can be drawn on: not for a dumb terminal, nor without
// TERM.
bool TerminalTakesPictures();

// The text that draws `pixels` in at most `columns` by `rows` cells, keeping its aspect
// (a cell is about twice as high as wide), in the best form chafa finds the terminal to
// take: kitty, iTerm2 or sixel graphics, else block symbols in 24-bit, 256 or 16 colours.
// `cellWidth` and `cellHeight` are a cell's size in pixels, 0 when the terminal does not
// tell. Its rows end with a line end but the last.
std::string DrawPicture(const Pixels& pixels, int columns, int rows, int cellWidth, int cellHeight);
