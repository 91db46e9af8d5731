// The rectangle draw and the draw at a point: clipping, empty cases, same-size copies, the
// nearest-pixel stretch and the three draw modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paint/bitmap32.h"
#include "tests/paint/picture.h"

namespace vantrel::paint {
namespace {

using testing::BackgroundBitmap;
using testing::kBackground;
using testing::Label;
using testing::LabelledBitmap;
using testing::Picture;

// One rectangle-draw case: rectangles given as left, top, right and bottom, with right and bottom
// exclusive, so {0, 0, 4, 3} covers the whole 4 x 3 source.
struct DrawCase {
    const char* name;
    Rect src;
    Rect dst;
    // Rows from top to bottom, one character per pixel; '.' is the untouched background.
    std::vector<std::string> expected;  // the 6 x 5 destination afterwards
};

// Source: 4 x 3 pixels labelled
//   abcd
//   efgh
//   ijkl
const DrawCase kDrawCases[] = {
    {"same size at the origin",
     {0, 0, 4, 3},
     {0, 0, 4, 3},
     {"abcd..", "efgh..", "ijkl..", "......", "......"}},
    {"part of the source elsewhere",
     {1, 1, 3, 3},
     {2, 1, 4, 3},
     {"......", "..fg..", "..jk..", "......", "......"}},
    {"clipped at the left and top",
     {0, 0, 4, 3},
     {-1, -1, 3, 2},
     {"fgh...", "jkl...", "......", "......", "......"}},
    {"clipped at the right and bottom",
     {0, 0, 4, 3},
     {4, 3, 8, 6},
     {"......", "......", "......", "....ab", "....ef"}},
    {"wholly outside",
     {0, 0, 4, 3},
     {6, 0, 10, 3},
     {"......", "......", "......", "......", "......"}},
    {"wholly above",
     {0, 0, 4, 3},
     {0, -3, 4, 0},
     {"......", "......", "......", "......", "......"}},
    {"empty destination rectangle",
     {0, 0, 4, 3},
     {2, 2, 2, 5},
     {"......", "......", "......", "......", "......"}},
    {"empty source rectangle",
     {1, 1, 1, 3},
     {0, 0, 2, 2},
     {"......", "......", "......", "......", "......"}},
    {"source rectangle reaching outside the source",
     {2, 0, 5, 3},
     {0, 0, 3, 3},
     {"......", "......", "......", "......", "......"}},
    {"three rows into four take rows 0, 1, 1, 2",
     {0, 0, 1, 3},
     {0, 0, 1, 4},
     {"a.....", "e.....", "e.....", "i.....", "......"}},
    {"three rows into five: ties go to the even row",
     {1, 0, 2, 3},
     {0, 0, 1, 5},
     {"b.....", "b.....", "f.....", "j.....", "j....."}},
    {"clipping keeps the stretch mapping",
     {0, 0, 1, 3},
     {0, -2, 1, 2},
     {"e.....", "i.....", "......", "......", "......"}},
    {"a one-pixel destination takes the middle, rounded down",
     {0, 0, 4, 3},
     {1, 1, 2, 2},
     {"......", ".f....", "......", "......", "......"}},
    {"both axes stretched",
     {0, 0, 2, 2},
     {0, 0, 4, 3},
     {"aabb..", "aabb..", "eeff..", "......", "......"}},
    {"shrunk on one axis only",
     {0, 0, 4, 1},
     {0, 0, 2, 1},
     {"ad....", "......", "......", "......", "......"}},
};

// Parameterised over kDrawCases, so each case runs and is reported as a test of its own.
class RectangleDraw : public ::testing::TestWithParam<DrawCase> {};

// Draw takes the destination rectangle first and the source rectangle second. For "clipped at the
// left and top", dst {-1, -1, 3, 2} puts source pixel (1, 1), 'f', at target (0, 0).
TEST_P(RectangleDraw, TakesTheStatedSourcePixels) {
    const DrawCase& c = GetParam();
    const Bitmap32 source = LabelledBitmap(4, 3);
    Bitmap32 target = BackgroundBitmap(6, 5);
    target.Draw(c.dst, c.src, source);
    EXPECT_EQ(Picture(target), c.expected);
}

// Test names may contain only letters, digits and underscores, so each case name keeps just its
// alphanumeric characters; "same size at the origin" becomes "samesizeattheorigin".
INSTANTIATE_TEST_SUITE_P(Cases, RectangleDraw, ::testing::ValuesIn(kDrawCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

// Destination offset k of m takes source offset N(k * f), f = (n - 1) / (m - 1) in single
// precision, N to nearest with ties to even; m = 1 takes (n - 1) div 2.
struct StretchCase {
    // n source pixels along one axis are drawn into m destination pixels; expected[k] is the
    // source offset that destination offset k must show.
    int n;
    int m;
    std::vector<int> expected;
};

// Traces of the formula above: for 3 into 5, f = 0.5, so k = 1 gives 0.5 and rounds to 0, and k =
// 3 gives 1.5 and rounds to 2. For 8 into 11, f = 0.7f and k = 5 lands just under 3.5, so 3 rather
// than 4.
const StretchCase kStretchCases[] = {
    {3, 4, {0, 1, 1, 2}},
    {3, 5, {0, 0, 1, 2, 2}},                     // 0.5 -> 0, 1.5 -> 2
    {4, 3, {0, 2, 3}},                           // 1.5 -> 2
    {6, 3, {0, 2, 5}},                           // 2.5 -> 2
    {2, 5, {0, 0, 0, 1, 1}},                     // 0.5 -> 0
    {8, 11, {0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7}},  // 5 * 0.7f is just below 3.5
    {4, 2, {0, 3}},
    {1, 3, {0, 0, 0}},
    {5, 1, {2}},
    {4, 1, {1}},
    {5, 5, {0, 1, 2, 3, 4}},
};

// Each case runs once along x and once along y, so both axes must use the same mapping, each
// independently of the other.
TEST(NearestStretch, MapsEachAxisOnItsOwn) {
    for (const StretchCase& c : kStretchCases) {
        // Along x: an n x 1 source into an m x 1 destination; along y: the same transposed.
        for (bool along_x : {true, false}) {
            const Bitmap32 source = along_x ? LabelledBitmap(c.n, 1) : LabelledBitmap(1, c.n);
            Bitmap32 target = along_x ? BackgroundBitmap(c.m, 1) : BackgroundBitmap(1, c.m);
            target.Draw(target.BoundsRect(), source.BoundsRect(), source);
            std::vector<int> taken;
            for (int k = 0; k < c.m; ++k) {
                const Color32 p = along_x ? target.Pixel(k, 0) : target.Pixel(0, k);
                // In a labelled row or column the low byte is 'a' plus the pixel's offset, so
                // subtracting 'a' recovers the source offset that was copied.
                taken.push_back(static_cast<int>(p & 0xFF) - 'a');
            }
            EXPECT_EQ(taken, c.expected)
                << c.n << " into " << c.m << (along_x ? " along x" : " along y");
        }
    }
}

// Drawing from an empty source or into an empty target must change nothing and must not fail; the
// empty target stays empty.
TEST(RectangleDrawEmpty, NothingHappensWithAnEmptyBitmap) {
    const Bitmap32 empty_source;
    Bitmap32 target = BackgroundBitmap(2, 2);
    target.Draw({0, 0, 2, 2}, {0, 0, 0, 0}, empty_source);
    target.Draw(0, 0, empty_source);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"..", ".."}));

    Bitmap32 empty_target;
    empty_target.Draw({0, 0, 2, 2}, {0, 0, 2, 2}, LabelledBitmap(2, 2));
    empty_target.Draw(0, 0, LabelledBitmap(2, 2));
    EXPECT_TRUE(empty_target.Empty());
}

// With no draw mode set, every pixel is copied whole, alpha byte included, so even a source pixel
// with alpha 0 replaces the destination.
TEST(DrawModes, OpaqueCopiesAllFourBytes) {
    Bitmap32 source(2, 1);
    source.SetPixel(0, 0, 0x00123456);  // alpha 0 still replaces
    source.SetPixel(1, 0, 0x7F654321);
    Bitmap32 target = BackgroundBitmap(2, 1);
    target.Draw(0, 0, source);
    EXPECT_EQ(target.Pixel(0, 0), 0x00123456u);
    EXPECT_EQ(target.Pixel(1, 0), 0x7F654321u);
}

// F is the source pixel, B the destination pixel, and expected the result of blending F over B.
struct BlendCase {
    Color32 F;
    Color32 B;
    Color32 expected;
};

// Each byte: (Fa * F + (256 - Fa) * B + 128) div 256, worked by hand.
const BlendCase kBlendCases[] = {
    {0x00FFFFFF, 0x12345678, 0x12345678},  // Fa 0 keeps the destination
    {0xFF102030, 0x12345678, 0xFF102030},  // Fa 255 replaces it
    {0x80FF8000, 0xFF0000FF, 0xC0804080},  // Fa 128
    {0x01FFFFFF, 0x00000000, 0x00010101},  // Fa 1
    {0xFE000000, 0x00FFFFFF, 0xFC020202},  // Fa 254
    {0x40FFFFFF, 0xFFFFFFFF, 0xCFFFFFFF},  // full bytes stay full, no carry between them
};

// Worked case, 0x80FF8000 over 0xFF0000FF with Fa 128: alpha (128*128 + 128*255 + 128) div 256 =
// 192 = 0xC0; green (128*128 + 0 + 128) div 256 = 64 = 0x40; red and blue each come to 128 = 0x80.
TEST(DrawModes, BlendFollowsTheFormula) {
    for (const BlendCase& c : kBlendCases) {
        // The blend alpha passed in is F's own top byte, matching the Fa in the formula.
        EXPECT_EQ(BlendPixel(c.F, c.B, c.F >> 24), c.expected)
            << std::hex << c.F << " over " << c.B;
    }
}

// The first three blend cases, drawn once at a point and once through the rectangle draw, must
// give the same hand-worked results.
TEST(DrawModes, BlendModeDrawsBlendBySourceAlpha) {
    Bitmap32 source(3, 1);
    source.set_draw_mode(DrawMode::Blend);
    for (int x = 0; x < 3; ++x) source.SetPixel(x, 0, kBlendCases[x].F);
    Bitmap32 target(3, 2);
    for (int x = 0; x < 3; ++x) {
        target.SetPixel(x, 0, kBlendCases[x].B);
        target.SetPixel(x, 1, kBlendCases[x].B);
    }
    target.Draw(0, 0, source);                        // same size
    target.Draw({0, 1, 3, 2}, {0, 0, 3, 1}, source);  // and through the stretch path
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(target.Pixel(x, y), kBlendCases[x].expected) << x;
    }
}

// Master alpha 0 leaves the destination untouched even though the source alpha is 255; master
// alpha 128 on that alpha 255 must equal a blend at Fa 128.
TEST(DrawModes, MasterAlphaScalesTheSourceAlpha) {
    Bitmap32 source(1, 1);
    source.SetPixel(0, 0, 0xFFFFFFFF);
    source.set_draw_mode(DrawMode::Blend);
    source.set_master_alpha(0);
    Bitmap32 target(1, 1);
    target.SetPixel(0, 0, 0x10203040);
    target.Draw(0, 0, source);
    EXPECT_EQ(target.Pixel(0, 0), 0x10203040u);
    source.set_master_alpha(128);  // acts as Fa 128
    target.Draw(0, 0, source);
    EXPECT_EQ(target.Pixel(0, 0), BlendPixel(0xFFFFFFFF, 0x10203040, 128));
}

// Custom mode leaves the combining to the callback, once per drawn pixel, with the default master
// alpha of 255. Drawing at x = 1 leaves column 0 as background.
TEST(DrawModes, CustomHandsEveryPixelToTheCallback) {
    Bitmap32 source = LabelledBitmap(2, 2);
    source.set_draw_mode(DrawMode::Custom);
    int calls = 0;
    source.set_on_pixel_combine([&](Color32 F, Color32& B, std::uint8_t master) {
        ++calls;
        EXPECT_EQ(master, 255);
        EXPECT_EQ(B, kBackground);
        B = F + 1;  // 'a' becomes 'b' and so on
    });
    Bitmap32 target = BackgroundBitmap(3, 2);
    target.Draw(1, 0, source);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{".bc", ".de"}));
}

// Draw(-2, 3) puts source columns 2 to 3 of rows 0 to 1 at the bottom left. Draw(4, -1) puts
// columns 0 to 1 of rows 1 to 2 at the top right.
TEST(DrawAtPoint, PlacesTheTopLeftPixelAndClips) {
    const Bitmap32 source = LabelledBitmap(4, 3);
    Bitmap32 target = BackgroundBitmap(6, 5);
    target.Draw(-2, 3, source);
    target.Draw(4, -1, source);
    EXPECT_EQ(Picture(target),
              (std::vector<std::string>{"....ef", "....ij", "......", "cd....", "gh...."}));
}

TEST(Clear, SetsEveryPixel) {
    Bitmap32 target = LabelledBitmap(5, 3);
    target.Clear(Label('z'));
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"zzzzz", "zzzzz", "zzzzz"}));
}

// A rectangle reaching past any edge is cut to the bitmap; one with zero width fills nothing.
TEST(FillRect, SetsThePixelsInsideTheClippedRectangle) {
    struct Case {
        Rect rect;
        Color32 colour;
        std::vector<std::string> expected;
    };
    // Whole rows are filled as one block, other rectangles row by row; a colour of four equal
    // bytes is filled bytewise.
    const Color32 zeros = 0;
    // The two cases with a zero colour take the bytewise path, once for a whole row and once for a
    // single column; a zero pixel shows as '?'.
    const std::vector<Case> cases{
        {{1, 1, 3, 3}, Label('z'), {".....", ".zz..", ".zz.."}},
        {{0, 1, 5, 3}, Label('z'), {".....", "zzzzz", "zzzzz"}},
        {{-4, -1, 2, 1}, Label('z'), {"zz...", ".....", "....."}},
        {{3, 2, 9, 9}, Label('z'), {".....", ".....", "...zz"}},
        {{2, 0, 2, 3}, Label('z'), {".....", ".....", "....."}},
        {{0, 0, 5, 3}, Label('z'), {"zzzzz", "zzzzz", "zzzzz"}},
        {{0, 2, 5, 3}, zeros, {".....", ".....", "?????"}},
        {{1, 0, 2, 2}, zeros, {".?...", ".?...", "....."}},
    };
    for (const Case& c : cases) {
        Bitmap32 target = BackgroundBitmap(5, 3);
        target.FillRect(c.rect, c.colour);
        EXPECT_EQ(Picture(target), c.expected)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

// The column draw against the rectangle draw, for one-pixel-wide columns clipped or not,
// stretched or not, and for each way a source pixel meets the target.
TEST(DrawColumn, GivesTheRectangleDrawsPixels) {
    // Unlike DrawCase, the destination comes before the source here, the same order both Draw and
    // DrawColumn take.
    struct Case {
        const char* name;
        Rect dst;
        Rect src;
    };
    // Into a 6 x 5 target from a 4 x 3 source.
    const Case cases[] = {
        {"same size", {2, 1, 3, 4}, {1, 0, 2, 3}},
        {"part of a column", {0, 2, 1, 4}, {3, 1, 4, 3}},
        {"three rows into four", {0, 0, 1, 4}, {3, 0, 4, 3}},
        {"three rows into five", {5, 0, 6, 5}, {2, 0, 3, 3}},
        {"three rows into two", {1, 0, 2, 2}, {0, 0, 1, 3}},
        {"one row from three", {1, 1, 2, 2}, {2, 0, 3, 3}},
        {"clipped above, stretched", {4, -2, 5, 2}, {0, 0, 1, 3}},
        {"clipped below, stretched", {3, 3, 4, 7}, {1, 0, 2, 3}},
        {"clipped above and below", {2, -1, 3, 7}, {1, 0, 2, 3}},
        {"left of the target", {-1, 0, 0, 3}, {0, 0, 1, 3}},
        {"right of the target", {6, 0, 7, 3}, {0, 0, 1, 3}},
        {"wholly above", {0, -5, 1, 0}, {0, 0, 1, 3}},
        {"wholly below", {0, 5, 1, 8}, {0, 0, 1, 3}},
        {"empty destination", {0, 2, 1, 2}, {0, 0, 1, 3}},
        {"empty source", {0, 0, 1, 3}, {0, 1, 1, 1}},
        {"source left of the source", {0, 0, 1, 3}, {-1, 0, 0, 3}},
        {"source right of the source", {0, 0, 1, 3}, {4, 0, 5, 3}},
        {"source rows below the source", {0, 0, 1, 4}, {0, 1, 1, 4}},
        // Not a column: handed to the rectangle draw.
        {"wider", {1, 1, 4, 4}, {0, 0, 3, 3}},
        {"one pixel wide from two", {1, 0, 2, 3}, {1, 0, 3, 3}},
    };
    // Alphas 0, 1, 128, 254 and 255 among the source pixels, for the blends.
    Bitmap32 source = LabelledBitmap(4, 3);
    // Indexed by i % 6, so over the 12 pixels each alpha appears twice. Mixing i * 19 into the
    // second byte keeps the pixels apart beyond their labels.
    const Color32 alphas[] = {0x00, 0xFF, 0x01, 0x80, 0xFE, 0xFF};
    for (int i = 0; i < 12; ++i) {
        Color32& p = source.Bits()[i];
        p = (p & 0x00FFFFFFu) | alphas[i % 6] << 24 | static_cast<Color32>(i * 19) << 8;
    }
    // Each call builds a fresh target with an alpha of 0x9A and a different colour in every pixel,
    // so both draws start from identical pixels.
    const auto target = [] {
        Bitmap32 b(6, 5);
        // Even 29 * 0x030507 = 5738955 stays below 0x01000000, so the added value never carries
        // into the alpha byte.
        for (int i = 0; i < 30; ++i) b.Bits()[i] = 0x9A000000u + static_cast<Color32>(i * 0x030507);
        return b;
    };
    struct Mode {
        const char* name;
        DrawMode mode;
        std::uint8_t master;
    };
    const Mode modes[] = {{"opaque", DrawMode::Opaque, 255},
                          {"blend", DrawMode::Blend, 255},
                          {"blend at master alpha 200", DrawMode::Blend, 200},
                          {"custom", DrawMode::Custom, 255}};
    // XOR depends on both pixels, so a custom draw that pairs the wrong source and target pixels
    // shows up as a mismatch.
    source.set_on_pixel_combine([](Color32 F, Color32& B, std::uint8_t) { B ^= F; });
    for (const Mode& m : modes) {
        source.set_draw_mode(m.mode);
        source.set_master_alpha(m.master);
        for (const Case& c : cases) {
            Bitmap32 by_rectangle = target();
            by_rectangle.Draw(c.dst, c.src, source);
            Bitmap32 by_column = target();
            // All 30 pixels are compared; the message names the case, the mode and the first
            // differing pixel.
            by_column.DrawColumn(c.dst, c.src, source);
            for (int i = 0; i < 30; ++i) {
                ASSERT_EQ(by_column.Bits()[i], by_rectangle.Bits()[i])
                    << c.name << ", " << m.name << ", pixel " << i % 6 << "," << i / 6;
            }
        }
    }
}

}  // namespace
}  // namespace vantrel::paint
