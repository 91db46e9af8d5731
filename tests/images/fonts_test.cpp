// The two built-in fonts: printable ASCII covered, the fixed-pitch font's 6 x 8 cells that keep
// a menu line and its shadow between the highlight lines, and the title font's size.
#include "assets/fonts/fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/paint/bitmap32.h"

namespace vantrel::assets {
namespace {

std::string PrintableAscii() {
    std::string text;
    for (char c = ' '; c <= '~'; ++c) text += c;
    return text;
}

TEST(Fonts, EveryPrintableCharacterHasItsOwnGlyph) {
    for (const paint::BitmapFont* font : {&SystemFont(), &TerminalFont()}) {
        const paint::Glyph& fallback = font->GlyphOf('?');
        for (char c : PrintableAscii()) {
            if (c == '?') continue;
            EXPECT_NE(font->GlyphOf(c).first_row, fallback.first_row) << "'" << c << "'";
        }
        EXPECT_EQ(font->GlyphOf('\x7F').first_row, fallback.first_row);
        EXPECT_EQ(font->GlyphOf('\xE9').first_row, fallback.first_row);
    }
}

TEST(Fonts, VisibleCharactersHaveInk) {
    for (const paint::BitmapFont* font : {&SystemFont(), &TerminalFont()}) {
        for (char c : PrintableAscii()) {
            const paint::Glyph& glyph = font->GlyphOf(c);
            std::uint32_t ink = 0;
            for (int y = 0; y < font->Height(); ++y) ink |= font->RowMask(glyph, y);
            EXPECT_EQ(ink != 0, c != ' ') << "'" << c << "'";
            EXPECT_EQ(ink >> glyph.width, 0u) << "'" << c << "' has ink beyond its width";
        }
    }
}

TEST(Fonts, TerminalIsFixedPitchSixByEight) {
    const paint::BitmapFont& font = TerminalFont();
    EXPECT_EQ(font.Height(), 8);
    for (int c = 0; c < 256; ++c) {
        const paint::Glyph& glyph = font.GlyphOf(static_cast<char>(c));
        EXPECT_EQ(glyph.advance, 6) << c;
        EXPECT_LE(glyph.width, 5) << c;  // a blank column between neighbours
    }
    EXPECT_EQ(font.TextWidth("Neon Overture.............(Pixelfox)"), 216);
}

TEST(Fonts, MenuLineAndShadowStayBetweenTheHighlightLines) {
    // Text at top = 12 and its shadow at (+2, +2); the highlight lines lie at rows 10 and 22.
    paint::Bitmap32 bitmap(600, 30);
    const std::string text = PrintableAscii();
    bitmap.SetFont(TerminalFont(), 0xFF000000);
    bitmap.TextOut(2, 14, text);
    bitmap.SetFont(TerminalFont(), 0xFFFFFFFF);
    bitmap.TextOut(0, 12, text);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 600; ++x) {
            if (bitmap.Pixel(x, y) != 0) {
                ASSERT_TRUE(y >= 12 && y <= 21) << x << ", " << y;
            }
        }
    }
}

TEST(Fonts, SystemIsAProportionalThirteenPixelFont) {
    const paint::BitmapFont& font = SystemFont();
    EXPECT_EQ(font.Height(), 13);
    EXPECT_LT(font.GlyphOf('i').advance, font.GlyphOf('M').advance);
    // The title with its (+3, +3) shadow fits the window from x = 145.
    const int width = font.TextWidth("Vantrel'n'Beeps #02");
    EXPECT_GT(width, 100);
    EXPECT_LE(145 + width + 3, 400);
    // Bold strokes: the capital I is a two-pixel stem.
    const paint::Glyph& stem = font.GlyphOf('I');
    EXPECT_EQ(font.RowMask(stem, 5), 0b11u);
}

}  // namespace
}  // namespace vantrel::assets
