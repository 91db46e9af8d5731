// Text output: glyph ink in the font colour at the pen, a transparent background, clipping on
// every side, and the fallback glyph for bytes the font lacks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/paint/bitmap32.h"
#include "tests/paint/picture.h"

namespace vantrel::paint {
namespace {

using testing::BackgroundBitmap;
using testing::Label;
using testing::Picture;

// A three-row font: 'A' (2 wide, advance 3), 'B' (3 wide, advance 4); every other byte is a
// blank glyph of advance 2.
//   A: #.   B: ###
//      .#      #.#
//      ##      ###
constexpr std::uint32_t kRows[] = {0b00, 0b00, 0b00, 0b01, 0b10, 0b11, 0b111, 0b101, 0b111};
constexpr std::array<Glyph, 256> MakeGlyphs() {
    std::array<Glyph, 256> glyphs{};
    glyphs.fill({1, 2, 0});
    glyphs['A'] = {2, 3, 3};
    glyphs['B'] = {3, 4, 6};
    return glyphs;
}
constexpr std::array<Glyph, 256> kGlyphs = MakeGlyphs();
constexpr BitmapFont kFont(3, kGlyphs.data(), kRows);

struct TextCase {
    const char* text;
    int x;
    int y;
    std::vector<std::string> expected;  // the 8 x 4 bitmap afterwards, ink shown as '#'
};

const TextCase kTextCases[] = {
    {"AB", 0, 0, {"#..###..", ".#.#.#..", "##.###..", "........"}},
    {"AB", -1, 0, {"..###...", "#.#.#...", "#.###...", "........"}},
    {"BA", 6, -1, {"......#.", "......##", "........", "........"}},
    {"A", 0, 2, {"........", "........", "#.......", ".#......"}},
    {"A\x01"
     "B",
     0,
     1,
     {"........", "#....###", ".#...#.#", "##...###"}},
    {"AB", 0, 4, {"........", "........", "........", "........"}},
    {"AB", 8, 0, {"........", "........", "........", "........"}},
    {"AAAB", -9, 0, {"###.....", "#.#.....", "###....."}},
};

TEST(TextOut, WritesOnlyGlyphInkAndClips) {
    for (const TextCase& c : kTextCases) {
        Bitmap32 bitmap = BackgroundBitmap(8, 4);
        bitmap.SetFont(kFont, Label('#'));
        bitmap.TextOut(c.x, c.y, c.text);
        std::vector<std::string> expected = c.expected;
        expected.resize(4, "........");
        EXPECT_EQ(Picture(bitmap), expected) << '"' << c.text << "\" at " << c.x << ", " << c.y;
    }
}

TEST(TextOut, UsesTheColourSetLast) {
    Bitmap32 bitmap = BackgroundBitmap(3, 3);
    bitmap.SetFont(kFont, Label('x'));
    bitmap.TextOut(0, 0, "A");
    bitmap.SetFontColor(Label('y'));
    bitmap.TextOut(1, 0, "A");
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"xy.", ".xy", "xyy"}));
}

TEST(TextOut, DrawsNothingWithoutAFont) {
    Bitmap32 bitmap = BackgroundBitmap(3, 3);
    bitmap.TextOut(0, 0, "AB");
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"...", "...", "..."}));
}

}  // namespace
}  // namespace vantrel::paint
