// The sine scroller: the scroll text runs right to left one pixel per frame, each glyph drawn
// from the cells of the font image one pixel column at a time at the height the wave
// gives that column, with a colour strip above and below. Coordinates are back-buffer pixels.
// Main thread only; the images, the wave and the text are borrowed for the call.
#pragma once

#include <cstdint>
#include <string_view>

#include "effects/scroll_text.h"
#include "effects/wave_tables.h"
#include "platform/paint/bitmap32.h"

namespace vantrel::effects {

// The left edge of ch's cell in the font image (0, 32, ..., 288), or -1 when the font has no
// cell for it. Sets GlyphRow to the cell's top row (0, 24, ..., 96), or 0 when there is none.
// The comparison is exact: lower-case letters have no cell of their own.
int32_t GlyphOffset(char ch, int32_t& GlyphRow);

// The three images the scroller draws from, borrowed for a call.
struct ScrollerImages {
    const paint::Bitmap32& font;         // the glyph cells
    const paint::Bitmap32& lower_strip;  // the colour strip under each glyph column
    const paint::Bitmap32& upper_strip;  // the colour strip over each glyph column
};

class SineScroller {
  public:
    // Scrolls ScrollText().
    SineScroller();
    // Scrolls another text of exactly kScrollTextLength bytes (throws std::invalid_argument
    // otherwise). The text is borrowed and must outlive the scroller.
    explicit SineScroller(std::string_view text);

    void InitScroller();
    // Draws the 51 window positions from ScrollPos on, the first glyph's left edge at x and
    // the glyphs riding the wave from base line y, into target; then AdvanceScroller(). Only
    // wave entries -30 ... 410 are read.
    void DrawScroller(int32_t x, int32_t y, paint::Bitmap32& target, const ScrollerImages& images,
                      const WaveTable& wave);
    // The end of a frame without the drawing: moves RasterOffset and RasterUp, then carries
    // ScrollX and ScrollPos on to the next glyph and restarts the text at its end.
    void AdvanceScroller();

    int32_t ScrollX = 0;       // the left edge of the window's first glyph
    int32_t ScrollPos = 1;     // the text position (from 1) of the window's first character
    int32_t GlyphRow = 0;      // the cell top found by the last GlyphOffset
    int32_t RasterOffset = 0;  // the strip column of the frame's first drawn column
    bool RasterUp = true;

  private:
    std::string_view text_;
};

}  // namespace vantrel::effects
