#include "effects/sine_scroller.h"

#include <array>
#include <stdexcept>

#include "assets/images/image_layout.h"

namespace vantrel::effects {

namespace {

using assets::kScrollerCellHeight;
using assets::kScrollerCellWidth;
using assets::kScrollerFontRows;

struct GlyphCell {
    int16_t x = -1;
    int16_t row = 0;
};

// Every byte's cell, looked up in the rows in order so that the first row holding a character
// decides, as a search of the rows would.
constexpr std::array<GlyphCell, 256> BuildGlyphCells() {
    std::array<GlyphCell, 256> cells{};
    for (int r = static_cast<int>(kScrollerFontRows.size()) - 1; r >= 0; --r) {
        const std::string_view row = kScrollerFontRows[static_cast<std::size_t>(r)];
        for (int p = static_cast<int>(row.size()) - 1; p >= 0; --p) {
            cells[static_cast<unsigned char>(row[p])] = {
                static_cast<int16_t>(kScrollerCellWidth * p),
                static_cast<int16_t>(kScrollerCellHeight * r)};
        }
    }
    return cells;
}

constexpr std::array<GlyphCell, 256> kGlyphCells = BuildGlyphCells();

constexpr int kWindowPositions = 51;
constexpr int kGlyphColumns = 30;  // columns 1 ... 30 of a cell; 0 and 31 are never drawn
// The columns the wave is computed for; a glyph whose first column lies outside is passed over.
constexpr int kFirstWaveColumn = WaveTables::kFirstComputed;
constexpr int kLastWaveColumn = WaveTables::kLastComputed;
constexpr int kLastStripColumn = 700;  // the strip counter wraps past this to 0
constexpr int kStripRows = 3;          // strip rows 0 ... 2 are drawn
constexpr int kUpperStripHeight = 4;   // the upper strip's three rows stretched to four
constexpr int kLowerStripHeight = 3;
constexpr int kScrollSpan = 30;    // ScrollX is brought back by a glyph's width ...
constexpr int kScrollLimit = -40;  // ... once it is below this

// Only a ... z change; bytes from 128 up are not letters here.
constexpr char UpperCase(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

}  // namespace

int32_t GlyphOffset(char ch, int32_t& GlyphRow) {
    const GlyphCell cell = kGlyphCells[static_cast<unsigned char>(ch)];
    GlyphRow = cell.row;
    return cell.x;
}

SineScroller::SineScroller() : text_(ScrollText()) {}

SineScroller::SineScroller(std::string_view text) : text_(text) {
    if (text.size() != kScrollTextLength) {
        throw std::invalid_argument("a scroll text must be exactly 3336 bytes long");
    }
}

void SineScroller::InitScroller() {
    ScrollX = 0;
    ScrollPos = 1;
    RasterOffset = 0;
    RasterUp = true;
}

void SineScroller::DrawScroller(int32_t x, int32_t y, paint::Bitmap32& target,
                                const ScrollerImages& images, const WaveTable& wave) {
    int32_t c = RasterOffset;
    for (int32_t j = ScrollPos; j < ScrollPos + kWindowPositions; ++j) {
        const int32_t p = j > kScrollTextLength ? 1 : j;
        const int32_t gx = GlyphOffset(UpperCase(text_[p - 1]), GlyphRow);
        if (gx < 0) continue;  // no cell: the character takes no width
        if (x + 1 >= kFirstWaveColumn && x + 1 <= kLastWaveColumn) {
            for (int32_t i = 1; i <= kGlyphColumns; ++i) {
                const int32_t X = x + i;
                if (X > kLastWaveColumn) continue;  // right of the buffer; c stays
                const int32_t T = y + wave[X];
                target.DrawColumn({X, T - kUpperStripHeight, X + 1, T}, {c, 0, c + 1, kStripRows},
                                  images.upper_strip);
                target.DrawColumn({X, T, X + 1, T + kScrollerCellHeight},
                                  {gx + i, GlyphRow, gx + i + 1, GlyphRow + kScrollerCellHeight},
                                  images.font);
                target.DrawColumn({X, T + kScrollerCellHeight, X + 1,
                                   T + kScrollerCellHeight + kLowerStripHeight},
                                  {c, 0, c + 1, kStripRows}, images.lower_strip);
                if (++c > kLastStripColumn) c = 0;
            }
        }
        x += kGlyphColumns;
    }
    AdvanceScroller();
}

void SineScroller::AdvanceScroller() {
    if (RasterUp) {
        ++RasterOffset;
    } else if (--RasterOffset <= 0) {
        RasterUp = true;
    }
    if (RasterOffset > kLastStripColumn) RasterUp = false;

    if (ScrollX < kScrollLimit) {
        ScrollX += kScrollSpan;
        ++ScrollPos;
    }
    if (ScrollPos >= kScrollTextLength) {
        ScrollX = 0;
        ScrollPos = 1;
    }
}

}  // namespace vantrel::effects
