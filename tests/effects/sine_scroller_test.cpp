/*
 * Tests the sine scroller in three parts: GlyphOffset's look-up of a character's cell in the
 * scroller font, the per-frame state produced by InitScroller, AdvanceScroller and the caller's
 * ScrollX decrement, and what DrawScroller writes into a back buffer. The drawing tests swap the
 * font and both strips for tagged images whose pixels encode image, column and row. This lets
 * ReadColumn tell, for each buffer column, which strip column and which font column were copied
 * there, while checking all 31 rows. ScrollerFrame ties a text, a scroller, the wave tables and
 * these images together to draw one frame.
 */
#include "effects/sine_scroller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/images/image_list.h"
#include "effects/scroll_text.h"

namespace vantrel::effects {
namespace {

using paint::Bitmap32;
using paint::Color32;

// Vertical argument to DrawScroller; a column's glyph top row is this plus that column's wave
// value.
constexpr int kBaseLine = 70;

TEST(GlyphOffsetTest, EveryFontCharacterFindsItsCell) {
    const auto& rows = assets::kScrollerFontRows;
    int found = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t p = 0; p < rows[r].size(); ++p) {
            // Starting at a value GlyphOffset never returns shows that the call overwrites row.
            int32_t row = -7;
            // Cells lie 32 pixels apart across a font row and 24 rows apart down. For example, the
            // third character of the second row gives 64 and row 24.
            EXPECT_EQ(GlyphOffset(rows[r][p], row), 32 * static_cast<int>(p)) << rows[r][p];
            EXPECT_EQ(row, 24 * static_cast<int>(r)) << rows[r][p];
            ++found;
        }
    }
    EXPECT_EQ(found, 50);
}

TEST(GlyphOffsetTest, CharactersWithoutACellGiveMinusOneAndRowZero) {
    // Lower case is absent: the caller upper-cases first.
    for (char ch :
         {'\r', '\n', '\0', '@', '#', '/', '[', 'a', 'z', '\x7f', '\x80', '\xc1', '\xff'}) {
        // A failed look-up must reset row to 0 rather than leave the earlier value.
        int32_t row = 96;  // left over from an earlier look-up
        EXPECT_EQ(GlyphOffset(ch, row), -1) << int(static_cast<unsigned char>(ch));
        EXPECT_EQ(row, 0) << int(static_cast<unsigned char>(ch));
    }
}

// The scroller's state at drawing time, frame after frame, as the frame routine drives it.
struct FrameState {
    int32_t scroll_x, scroll_pos, raster_offset;
};

std::vector<FrameState> RunFrames(SineScroller& s, int frames) {
    std::vector<FrameState> states;
    states.reserve(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        // State is recorded before the frame's updates, as drawing would see it; then the scroller
        // advances and the window moves one pixel left.
        states.push_back({s.ScrollX, s.ScrollPos, s.RasterOffset});
        s.AdvanceScroller();
        s.ScrollX -= 1;
    }
    return states;
}

TEST(SineScrollerStateTest, PositionsLeadTheWindowForTheirFramesAndTheTextRestarts) {
    SineScroller s;
    s.InitScroller();
    // Position 1 takes 42 frames and each of positions 2 to 3335 takes 30; after that, position 1
    // comes back.
    constexpr int kToRestart = 42 + (kScrollTextLength - 2) * 30;  // positions 2 ... 3335
    const std::vector<FrameState> states = RunFrames(s, kToRestart + 41 + 30);

    for (int f = 0; f < 42; ++f) {
        ASSERT_EQ(states[f].scroll_pos, 1) << f;
        ASSERT_EQ(states[f].scroll_x, -f) << f;
    }
    // The position advances whenever ScrollX would pass -41, and x jumps back 30. For example,
    // frame 72 gives k = 30, position 3 at x -12, and frame 101 is still position 3 at x -41.
    for (int f = 42; f < kToRestart; ++f) {
        const int k = f - 42;
        ASSERT_EQ(states[f].scroll_pos, 2 + k / 30) << f;
        ASSERT_EQ(states[f].scroll_x, -12 - k % 30) << f;
    }
    EXPECT_EQ(states[kToRestart - 1].scroll_pos, kScrollTextLength - 1);
    // After the restart position 1 leads for 41 frames only.
    for (int f = 0; f < 41; ++f) {
        ASSERT_EQ(states[kToRestart + f].scroll_pos, 1) << f;
        ASSERT_EQ(states[kToRestart + f].scroll_x, -1 - f) << f;
    }
    EXPECT_EQ(states[kToRestart + 41].scroll_pos, 2);
    EXPECT_EQ(states[kToRestart + 41].scroll_x, -12);
    for (const FrameState& st : states) {
        ASSERT_GE(st.scroll_x, -41);
        ASSERT_LE(st.scroll_x, 0);
        ASSERT_GE(st.scroll_pos, 1);
        ASSERT_LE(st.scroll_pos, kScrollTextLength - 1);
    }
}

TEST(SineScrollerStateTest, RasterOffsetSwingsWithAPeriodOf1402Frames) {
    SineScroller s;
    s.InitScroller();
    const std::vector<FrameState> states = RunFrames(s, 3 * 1402 + 5);
    int at_top = 0, at_bottom = 0;
    for (std::size_t f = 0; f < states.size(); ++f) {
        const int phase = static_cast<int>(f % 1402);
        // A triangle wave from 0 up to 701 and back. For example, frame 1000 gives 1402 - 1000 =
        // 402.
        const int expected = phase <= 701 ? phase : 1402 - phase;
        ASSERT_EQ(states[f].raster_offset, expected) << f;
        if (f < 1402) {
            at_top += expected == 701;
            at_bottom += expected == 0;
        }
    }
    EXPECT_EQ(at_top, 1);  // one frame at each turn
    EXPECT_EQ(at_bottom, 1);
}

TEST(SineScrollerStateTest, InitScrollerRestoresTheStartValues) {
    SineScroller s;
    s.ScrollX = -33;
    s.ScrollPos = 1234;
    s.RasterOffset = 456;
    s.RasterUp = false;
    s.InitScroller();
    EXPECT_EQ(s.ScrollX, 0);
    EXPECT_EQ(s.ScrollPos, 1);
    EXPECT_EQ(s.RasterOffset, 0);
    EXPECT_TRUE(s.RasterUp);
}

TEST(SineScrollerStateTest, RejectsATextOfTheWrongLength) {
    // The constructor checks the text length and throws for a text one byte short.
    EXPECT_THROW(SineScroller(std::string(kScrollTextLength - 1, ' ')), std::invalid_argument);
}

// Images whose every pixel names its image, column and row, so that a back-buffer pixel tells
// where it came from: value = alpha 255 | image << 20 | column << 7 | row.
Color32 Tagged(int image, int x, int y) {
    // Bits 7 to 16 hold the column, 10 bits for the 724-wide strips. Bits 0 to 6 hold the row, 7
    // bits for the 120-row font. Alpha 255 keeps tagged pixels nonzero, so 0 still means
    // unwritten.
    return 0xFF000000u | static_cast<Color32>(image) << 20 | static_cast<Color32>(x) << 7 |
           static_cast<Color32>(y);
}

Bitmap32 TaggedImage(int image, int width, int height) {
    Bitmap32 b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) b.SetPixel(x, y, Tagged(image, x, y));
    }
    return b;
}

Bitmap32 TaggedFont() {
    Bitmap32 font = TaggedImage(2, 320, 120);
    // The font draws in Blend mode; with alpha 255 everywhere, the tests still expect font pixels
    // copied unchanged.
    font.set_draw_mode(paint::DrawMode::Blend);
    return font;
}

// What one back-buffer column shows: the strip column both strips were taken from and the font
// pixel column of the glyph. Every one of the column's 31 rows is checked on the way.
struct ColumnSource {
    int strip;
    int font_x, font_row;
    friend bool operator==(const ColumnSource&, const ColumnSource&) = default;
};

std::ostream& operator<<(std::ostream& os, const ColumnSource& c) {
    return os << "{strip " << c.strip << ", font x " << c.font_x << ", row " << c.font_row << "}";
}

std::optional<ColumnSource> ReadColumn(const Bitmap32& target, int X, const WaveTable& wave) {
    // T is the glyph's top row in column X: four upper-strip rows lie above it and three
    // lower-strip rows below the 24 glyph rows.
    const int T = kBaseLine + wave[X];
    const Color32 first = target.Pixel(X, T);
    if (first == 0) return std::nullopt;
    // The strip column comes from the top upper-strip pixel, and the font column and row come from
    // the glyph's top pixel. The loops below require the other 30 rows to agree with these.
    const ColumnSource c{static_cast<int>(target.Pixel(X, T - 4) >> 7 & 0x3FF),
                         static_cast<int>(first >> 7 & 0x3FF), static_cast<int>(first & 0x7F)};
    const int upper_rows[] = {0, 1, 1, 2};  // three strip rows stretched to four
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(target.Pixel(X, T - 4 + k), Tagged(4, c.strip, upper_rows[k])) << X;
    }
    for (int v = 0; v < 24; ++v) {
        EXPECT_EQ(target.Pixel(X, T + v), Tagged(2, c.font_x, c.font_row + v)) << X;
    }
    // The lower strip must use the same column as the upper one.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(target.Pixel(X, T + 24 + k), Tagged(3, c.strip, k)) << X;
    }
    return c;
}

// A 3336-byte text that starts with the given characters and is spaces after them.
std::string TextStartingWith(std::string_view start) {
    std::string text(kScrollTextLength, ' ');
    text.replace(0, start.size(), start);
    return text;
}

// Draws one frame of the scroller with the given state into a cleared target.
struct ScrollerFrame {
    explicit ScrollerFrame(std::string text = std::string(ScrollText()), int width = 400,
                           int height = 300)
        : text(std::move(text)), scroller(this->text), target(width, height) {
        scroller.InitScroller();
        waves.InitWaveTables();
        waves.UpdateWave();
    }
    void Draw() {
        // The scroller's own ScrollX is the horizontal argument, so tests set a frame's start by
        // changing that field.
        scroller.DrawScroller(scroller.ScrollX, kBaseLine, target, {font, lower, upper},
                              waves.Wave);
    }
    std::optional<ColumnSource> Column(int X) const { return ReadColumn(target, X, waves.Wave); }

    std::string text;
    SineScroller scroller;
    Bitmap32 target;
    Bitmap32 font = TaggedFont();
    Bitmap32 lower = TaggedImage(3, 724, 4);
    Bitmap32 upper = TaggedImage(4, 724, 4);
    WaveTables waves;
};

int FontX(char ch, int column) {
    int32_t row = 0;
    // Glyph columns are counted from 1 here: buffer column 1 shows FontX(' ', 0) + 1.
    return GlyphOffset(ch, row) + column;
}

TEST(SineScrollerDrawTest, FirstFrameStripColumnsStartAtColumnOne) {
    ScrollerFrame frame;  // the real text: 11 spaces first
    frame.Draw();
    for (int y = 0; y < 300; ++y) ASSERT_EQ(frame.target.Pixel(0, y), 0u) << y;
    const int space = FontX(' ', 0);
    // With RasterOffset 0, buffer column X takes strip column X - 1. The font column restarts at
    // 31, where the second space glyph begins. Row 96 is the space's font row.
    EXPECT_EQ(frame.Column(1), (ColumnSource{0, space + 1, 96}));
    EXPECT_EQ(frame.Column(30), (ColumnSource{29, space + 30, 96}));
    EXPECT_EQ(frame.Column(31), (ColumnSource{30, space + 1, 96}));
    for (int X = 1; X < 400; ++X) {
        const auto column = frame.Column(X);
        ASSERT_TRUE(column) << X;
        ASSERT_EQ(column->strip, X - 1) << X;
    }
    // DrawScroller ends the frame like AdvanceScroller.
    EXPECT_EQ(frame.scroller.RasterOffset, 1);
    EXPECT_EQ(frame.scroller.ScrollX, 0);
    EXPECT_EQ(frame.scroller.ScrollPos, 1);
}

TEST(SineScrollerDrawTest, FirstGlyphPassedOverOrClippedNearTheLeftEdge) {
    // Distinct letters so that every column tells which glyph it belongs to.
    for (int scroll_x = -41; scroll_x <= -31; ++scroll_x) {
        ScrollerFrame frame(TextStartingWith("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        frame.scroller.ScrollX = scroll_x;
        frame.scroller.RasterOffset = 100;
        frame.Draw();
        // The second glyph B spans columns scroll_x + 31 ... scroll_x + 60. Passing A over
        // leaves the strip counter at B's first column; drawing A moves it 30 on.
        const int b_first = scroll_x + 31;
        // At scroll_x -41, b_first is -10 and A is passed over, so column 0 gets strip 100 + 10 =
        // 110 and B's column 11. At -31, A is counted, so b_first is 0 and column 0 gets strip 130
        // and B's column 1.
        const int strip_at_b_first = scroll_x <= -32 ? 100 : 130;
        const auto column0 = frame.Column(0);
        ASSERT_TRUE(column0) << scroll_x;
        EXPECT_EQ(*column0, (ColumnSource{strip_at_b_first - b_first, FontX('B', 1 - b_first), 0}))
            << scroll_x;
        const auto c_first = frame.Column(b_first + 30);
        ASSERT_TRUE(c_first) << scroll_x;
        EXPECT_EQ(*c_first, (ColumnSource{strip_at_b_first + 30, FontX('C', 1), 0})) << scroll_x;
    }
}

TEST(SineScrollerDrawTest, StripCounterWrapsPast700ToZero) {
    struct Case {
        int32_t raster_offset;
        bool raster_up;
        std::vector<int> strips;  // of columns 1, 2, ...
        int32_t next_offset;
    };
    const Case cases[] = {
        {699, true, {699, 700, 0, 1}, 700},
        {700, true, {700, 0, 1}, 701},
        {701, false, {701, 0, 1}, 700},  // 701 is used only as a frame's first column
    };
    for (const Case& c : cases) {
        ScrollerFrame frame;
        frame.scroller.RasterOffset = c.raster_offset;
        frame.scroller.RasterUp = c.raster_up;
        frame.Draw();
        for (std::size_t k = 0; k < c.strips.size(); ++k) {
            const int X = static_cast<int>(k) + 1;
            EXPECT_EQ(frame.Column(X).value().strip, c.strips[k]) << c.raster_offset << " " << X;
        }
        // The next offset follows RasterUp: it goes up from 699 and 700 and down from 701.
        EXPECT_EQ(frame.scroller.RasterOffset, c.next_offset) << c.raster_offset;
    }
}

TEST(SineScrollerDrawTest, CharactersWithoutAGlyphTakeNoWidth) {
    ScrollerFrame frame(
        TextStartingWith("A\r\n@#\x80\xff"
                         "B"));
    frame.Draw();
    EXPECT_EQ(frame.Column(30).value().font_x, FontX('A', 30));
    EXPECT_EQ(frame.Column(31).value().font_x, FontX('B', 1));
    EXPECT_EQ(frame.Column(31).value().strip, 30);
}

TEST(SineScrollerDrawTest, LowerCaseDrawsTheCapital) {
    ScrollerFrame lower(TextStartingWith("vantrel'n'beeps 02!"));
    ScrollerFrame upper(TextStartingWith("VANTREL'N'BEEPS 02!"));
    lower.Draw();
    upper.Draw();
    EXPECT_EQ(lower.Column(1).value().font_x, FontX('V', 1));
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) ASSERT_EQ(lower.target.Pixel(x, y), upper.target.Pixel(x, y));
    }
}

TEST(SineScrollerDrawTest, WindowPositionsPastTheEndShowPositionOne) {
    std::string text = TextStartingWith("A");
    // With ScrollPos at 3335 the window shows the last two bytes, Y then Z. Every slot after them
    // shows position 1's A, not positions 2, 3 and so on.
    text[kScrollTextLength - 2] = 'Y';
    text[kScrollTextLength - 1] = 'Z';
    ScrollerFrame frame(text);
    frame.scroller.ScrollPos = kScrollTextLength - 1;
    frame.Draw();
    EXPECT_EQ(frame.Column(1).value().font_x, FontX('Y', 1));
    EXPECT_EQ(frame.Column(31).value().font_x, FontX('Z', 1));
    EXPECT_EQ(frame.Column(61).value().font_x, FontX('A', 1));
    EXPECT_EQ(frame.Column(91).value().font_x, FontX('A', 1));
}

TEST(SineScrollerDrawTest, NoColumnRightOf410EvenOnAWiderBuffer) {
    ScrollerFrame frame(std::string(ScrollText()), 440, 340);
    frame.Draw();
    // Column 410 still gets a glyph column, while columns 411 to 439 stay clear in all 340 rows.
    EXPECT_TRUE(frame.Column(410));
    for (int x = 411; x < 440; ++x) {
        for (int y = 0; y < 340; ++y) ASSERT_EQ(frame.target.Pixel(x, y), 0u) << x << "," << y;
    }
}

TEST(SineScrollerDrawTest, RealImagesGiveStripsAndOpaqueGlyphColumns) {
    const paint::Bitmap32List images = assets::CreateImageList();
    WaveTables waves;
    waves.InitWaveTables();
    waves.UpdateWave();
    SineScroller s;
    s.InitScroller();
    Bitmap32 target(400, 300);
    // The real font's space cells are black, and the check below needs them to overwrite this
    // colour.
    target.Clear(0x12345678);  // the glyph's black background must replace this
    const Bitmap32& upper = images.Bitmap(assets::kUpperStrip);
    const Bitmap32& lower = images.Bitmap(assets::kLowerStrip);
    s.DrawScroller(0, kBaseLine, target, {images.Bitmap(assets::kScrollerFont), lower, upper},
                   waves.Wave);
    for (int X = 1; X < 400; ++X) {
        const int T = kBaseLine + waves.Wave[X];
        const int c = X - 1;
        // Upper strip rows 0 and 1 land at T - 4 and T - 2, matching ReadColumn's stretch, and
        // column X uses strip column X - 1.
        EXPECT_EQ(target.Pixel(X, T - 4), upper.Pixel(c, 0)) << X;
        EXPECT_EQ(target.Pixel(X, T - 2), upper.Pixel(c, 1)) << X;
        EXPECT_EQ(target.Pixel(X, T - 1), 0xFF000000u) << X;  // strip row 2 is black
        EXPECT_EQ(target.Pixel(X, T + 25), lower.Pixel(c, 1)) << X;
        EXPECT_EQ(target.Pixel(X, T + 26), 0xFF000000u) << X;
        // The text's 11 leading spaces cover columns 1 ... 330; their cells are black.
        if (X <= 330) {
            for (int v = 0; v < 24; ++v) ASSERT_EQ(target.Pixel(X, T + v), 0xFF000000u) << X;
        }
    }
}

}  // namespace
}  // namespace vantrel::effects
