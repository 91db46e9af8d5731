// A bitmap font for Bitmap32::TextOut: one glyph for every byte value, each a few rows of up to
// 32 pixels held as bit masks (bit x set = ink in column x). The font only points at tables
// that live for the whole run (constant data); it owns nothing and is safe to share.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel::paint {

struct Glyph {
    std::uint8_t width = 0;       // ink columns 0 .. width - 1
    std::uint8_t advance = 0;     // how far the pen moves right after the glyph
    std::uint16_t first_row = 0;  // index of the glyph's top row in the font's row table
};

class BitmapFont {
  public:
    // glyphs has 256 entries, indexed by byte value; rows holds height rows per glyph.
    constexpr BitmapFont(int height, const Glyph* glyphs, const std::uint32_t* rows)
        : height_(height), glyphs_(glyphs), rows_(rows) {}

    constexpr int Height() const { return height_; }
    constexpr const Glyph& GlyphOf(char ch) const {
        return glyphs_[static_cast<unsigned char>(ch)];
    }
    // Ink mask of row y (0 .. Height() - 1) of a glyph.
    constexpr std::uint32_t RowMask(const Glyph& glyph, int y) const {
        return rows_[glyph.first_row + y];
    }
    constexpr int TextWidth(std::string_view text) const {
        int width = 0;
        for (char ch : text) width += GlyphOf(ch).advance;
        return width;
    }

  private:
    int height_;
    const Glyph* glyphs_;
    const std::uint32_t* rows_;
};

}  // namespace vantrel::paint
