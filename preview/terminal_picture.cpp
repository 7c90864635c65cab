// Pictures through chafa.
#include "preview/terminal_picture.h"

#include <chafa.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Turns RGBA pixels into the text that shows them in a terminal. The environment tells chafa which
// terminal it is, the first form in a table that it supports is picked, and a canvas of that form,
// fitted into the given cells, is drawn and printed to a string. Each chafa object is held by a
// unique_ptr with its own deleter, so leaving the function releases it.
extern char** environ;

namespace {

struct TermInfoFree {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
struct ConfigFree {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
};
struct SymbolsFree {
  void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
};
struct CanvasFree {
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
struct TextFree {
  void operator()(GString* text) const { g_string_free(text, TRUE); }
};

// The best that the terminal chafa found takes, the richest first.
struct Form {
  ChafaTermSeq needs;
  ChafaPixelMode pixels;
  ChafaCanvasMode colours;
};

// The order decides: BestForm stops at the first match, so a terminal with both sixels and direct
// colour gets sixels.
constexpr Form kForms[] = {
    {CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, CHAFA_PIXEL_MODE_KITTY,
     CHAFA_CANVAS_MODE_TRUECOLOR},
    {CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE, CHAFA_PIXEL_MODE_ITERM2, CHAFA_CANVAS_MODE_TRUECOLOR},
    {CHAFA_TERM_SEQ_BEGIN_SIXELS, CHAFA_PIXEL_MODE_SIXELS, CHAFA_CANVAS_MODE_TRUECOLOR},
    {CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT, CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_TRUECOLOR},
    {CHAFA_TERM_SEQ_SET_COLOR_FGBG_256, CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_INDEXED_256},
    {CHAFA_TERM_SEQ_SET_COLOR_FGBG_16, CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_INDEXED_16},
};

Form BestForm(ChafaTermInfo* info) {
  for (const Form& form : kForms) {
    if (chafa_term_info_have_seq(info, form.needs)) return form;
  }
  // No row matched: symbols in the terminal's own two colours. DrawPicture doesn't read `needs`.
  return {CHAFA_TERM_SEQ_MAX, CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_FGBG};
}

}  // namespace

bool TerminalTakesPictures() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

std::string DrawPicture(const Pixels& pixels, int columns, int rows, int cellWidth,
                        int cellHeight) {
  if (pixels.width <= 0 || pixels.height <= 0 || columns <= 0 || rows <= 0) return "";
  std::unique_ptr<ChafaTermInfo, TermInfoFree> info(
      chafa_term_db_detect(chafa_term_db_get_default(), environ));
  Form form = BestForm(info.get());
  // A cell's width over its height: from its size in pixels where the terminal tells it.
  float fontRatio = cellWidth > 0 && cellHeight > 0
                        ? static_cast<float>(cellWidth) / static_cast<float>(cellHeight)
                        : 0.5f;
  // The largest size goes in and the fitted one comes out: 640 by 480 pixels in 80 by 24 cells of
  // ratio 0.5 give 64 by 24, since 24 * (4/3) / 0.5 = 64.
  gint width = columns, height = rows;
  chafa_calc_canvas_geometry(pixels.width, pixels.height, &width, &height, fontRatio, FALSE, FALSE);
  std::unique_ptr<ChafaCanvasConfig, ConfigFree> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), width, height);
  chafa_canvas_config_set_canvas_mode(config.get(), form.colours);
  chafa_canvas_config_set_pixel_mode(config.get(), form.pixels);
  if (cellWidth > 0 && cellHeight > 0) {
    chafa_canvas_config_set_cell_geometry(config.get(), cellWidth, cellHeight);
  }
  std::unique_ptr<ChafaSymbolMap, SymbolsFree> symbols(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(
      symbols.get(), static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
  std::unique_ptr<ChafaCanvas, CanvasFree> canvas(chafa_canvas_new(config.get()));
  // The row stride is width * 4 because the rows are packed without padding; PNG's alpha isn't
  // multiplied into the colours, hence "unassociated".
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.rgba.data(),
                               pixels.width, pixels.height, pixels.width * 4);
  std::unique_ptr<GString, TextFree> text(chafa_canvas_print(canvas.get(), info.get()));
  // Copied by length before the GString is freed on return.
  return std::string(text->str, text->len);
}
