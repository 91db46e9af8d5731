// The seven images: sizes, settings, opacity, the stated pixels and bands, the drawn logo and
// glyphs within their bounds and palettes, and how the scroller's pieces of them draw.
#include "assets/images/image_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "assets/images/image_makers.h"

namespace vantrel::assets {
namespace {

using paint::Bitmap32;
using paint::Color32;
using paint::OpaqueColor;

// The grey of the banner rows that frame the hue lines.
constexpr Color32 kGrey = OpaqueColor(0x444444);

// The seven images are built once for the whole suite and shared by every TEST_F. Image hands out
// const references, so the tests only read them.
class ImageListTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { images_ = new paint::Bitmap32List(CreateImageList()); }
    static void TearDownTestSuite() {
        delete images_;
        images_ = nullptr;
    }
    // Bitmap throws std::out_of_range at index kImageCount, as the first test checks.
    static const Bitmap32& Image(int index) { return images_->Bitmap(index); }

    static paint::Bitmap32List* images_;
};

paint::Bitmap32List* ImageListTest::images_ = nullptr;

TEST_F(ImageListTest, SizesSettingsAndOpacity) {
    struct Expected {
        int width;
        int height;
        paint::DrawMode mode;
        Color32 outer;
        paint::StretchFilter filter;
    };
    using paint::DrawMode;
    using paint::StretchFilter;
    // Listed in image-index order. Only the 320 x 120 image blends, and it alone has an opaque
    // black outer colour and linear stretching.
    const Expected expected[kImageCount] = {
        {400, 57, DrawMode::Opaque, 0, StretchFilter::Nearest},
        {641, 439, DrawMode::Opaque, 0, StretchFilter::Nearest},
        {320, 120, DrawMode::Blend, 0xFF000000, StretchFilter::Linear},
        {724, 4, DrawMode::Opaque, 0, StretchFilter::Nearest},
        {724, 4, DrawMode::Opaque, 0, StretchFilter::Nearest},
        {215, 1, DrawMode::Opaque, 0, StretchFilter::Nearest},
        {400, 16, DrawMode::Opaque, 0, StretchFilter::Nearest},
    };
    ASSERT_EQ(images_->Count(), kImageCount);
    for (int i = 0; i < kImageCount; ++i) {
        const Bitmap32& image = Image(i);
        EXPECT_EQ(image.Width(), expected[i].width) << "image " << i;
        EXPECT_EQ(image.Height(), expected[i].height) << "image " << i;
        EXPECT_EQ(image.draw_mode(), expected[i].mode) << "image " << i;
        EXPECT_EQ(image.outer_color(), expected[i].outer) << "image " << i;
        EXPECT_EQ(image.stretch_filter(), expected[i].filter) << "image " << i;
        EXPECT_EQ(image.master_alpha(), 255) << "image " << i;
        const Color32* bits = image.Bits();
        const auto count = static_cast<std::size_t>(image.Width()) * image.Height();
        // Alpha is 0xFF in every pixel, black ones included.
        EXPECT_TRUE(std::all_of(bits, bits + count, [](Color32 p) { return p >> 24 == 0xFF; }))
            << "image " << i << " has a pixel that is not opaque";
    }
    EXPECT_THROW(images_->Bitmap(kImageCount), std::out_of_range);
}

TEST_F(ImageListTest, CheckerboardPixels) {
    struct Case {
        int x;
        int y;
        std::uint32_t rgb;
    };
    // The worked points mark edges: x = 64 and x = 65 lie on opposite sides of a column edge, and
    // y = 62 and y = 63 on opposite sides of a row edge. Going down, the coloured shades turn
    // redder, ending at 0xFF0000 in the bottom rows.
    const Case cases[] = {
        {1, 0, 0x9C0063},    {65, 0, 0x000000},   {65, 63, 0xAD0052},  {1, 438, 0xFF0000},
        {64, 0, 0x9C0063},   {1, 62, 0x9C0063},   {1, 63, 0x000000},   {129, 0, 0x9C0063},
        {640, 0, 0x000000},  {640, 63, 0xAD0052}, {1, 382, 0x000000},  {1, 383, 0xFF0000},
        {65, 126, 0xAD0052}, {65, 127, 0x000000}, {1, 127, 0xBD0042},  {1, 300, 0xDE0021},
        {65, 300, 0x000000}, {1, 380, 0x000000},  {65, 380, 0xEF0010},
    };
    const Bitmap32& picture = Image(kBackgroundPicture);
    for (const Case& c : cases) {
        EXPECT_EQ(picture.Pixel(c.x, c.y), OpaqueColor(c.rgb)) << c.x << ", " << c.y;
    }
    // Column 0 is black in every row.
    for (int y = 0; y < picture.Height(); ++y) ASSERT_EQ(picture.Pixel(0, y), paint::kOpaqueBlack) << y;
}

struct Band {
    int width;
    std::uint32_t rgb;
};

// Checks that a row consists of exactly these bands, left to right.
void ExpectBands(const Bitmap32& image, int y, const std::vector<Band>& bands) {
    // Walks x across the bands in order. An ASSERT here leaves only this helper, so the test goes
    // on to its next check. The final check makes the band widths add up to the row width.
    int x = 0;
    for (const Band& band : bands) {
        for (int i = 0; i < band.width; ++i, ++x) {
            ASSERT_LT(x, image.Width());
            ASSERT_EQ(image.Pixel(x, y), OpaqueColor(band.rgb))
                << "row " << y << " column " << x << " in the band " << std::hex << band.rgb;
        }
    }
    EXPECT_EQ(x, image.Width()) << "row " << y;
}

// Requires every pixel of row y to equal color, stopping at the first one that differs.
void ExpectRow(const Bitmap32& image, int y, Color32 color) {
    for (int x = 0; x < image.Width(); ++x) ASSERT_EQ(image.Pixel(x, y), color) << x << ", " << y;
}

// There are 44 bands, one 36 wide and 43 of width 16, which gives 36 + 688 = 724, the strip's
// width.
const std::vector<Band> kLowerStripBands = {
    {36, 0xFF00DD}, {16, 0xFF00BB}, {16, 0xFF0099}, {16, 0xFF0077}, {16, 0xFF0055}, {16, 0xFF0033},
    {16, 0xFF0011}, {16, 0xFF1100}, {16, 0xFF3300}, {16, 0xFF5500}, {16, 0xFF7700}, {16, 0xFF9900},
    {16, 0xFFBB00}, {16, 0xFFDD00}, {16, 0xFFFF00}, {16, 0xDDFF00}, {16, 0xBBFF00}, {16, 0x99FF00},
    {16, 0x77FF00}, {16, 0x55FF00}, {16, 0x33FF00}, {16, 0x11FF00}, {16, 0x00FF11}, {16, 0x00FF33},
    {16, 0x00FF55}, {16, 0x00FF77}, {16, 0x00FF99}, {16, 0x00FFBB}, {16, 0x00FFDD}, {16, 0x00FFFF},
    {16, 0x00DDFF}, {16, 0x00BBFF}, {16, 0x0099FF}, {16, 0x0077FF}, {16, 0x0055FF}, {16, 0x0033FF},
    {16, 0x0011FF}, {16, 0x1100FF}, {16, 0x3300FF}, {16, 0x5500FF}, {16, 0x7700FF}, {16, 0x9900FF},
    {16, 0xBB00FF}, {16, 0xDD00FF},
};

TEST_F(ImageListTest, ColourStripBands) {
    const Bitmap32& lower = Image(kLowerStrip);
    ExpectBands(lower, 0, kLowerStripBands);
    ExpectBands(lower, 1, kLowerStripBands);
    ExpectRow(lower, 2, paint::kOpaqueBlack);
    ExpectRow(lower, 3, paint::kOpaqueBlack);

    // The upper strip's top rows are these bands reversed, so they start with 16 pixels of
    // 0xDD00FF and end with 36 of 0xFF00DD.
    std::vector<Band> mirrored(kLowerStripBands.rbegin(), kLowerStripBands.rend());
    const Bitmap32& upper = Image(kUpperStrip);
    ExpectBands(upper, 0, mirrored);
    ExpectBands(upper, 1, mirrored);
    ExpectRow(upper, 2, paint::kOpaqueBlack);
    ExpectRow(upper, 3, paint::kOpaqueBlack);
    // The reversed order shows in the first pixel.
    EXPECT_EQ(upper.Pixel(0, 0), OpaqueColor(0xDD00FF));
}

// The bands add up to 5 + 13 * 16 + 2 = 215, the line's width. The blue brightens to white and
// then falls back.
TEST_F(ImageListTest, HighlightLineBands) {
    ExpectBands(Image(kHighlightLine), 0,
                {{5, 0x3333FF},
                 {16, 0x4444FF},
                 {16, 0x5555FF},
                 {16, 0x6666FF},
                 {16, 0x7777FF},
                 {16, 0x8888FF},
                 {16, 0x9999FF},
                 {16, 0xAAAAFF},
                 {16, 0xBBBBFF},
                 {16, 0xCCCCFF},
                 {16, 0xDDDDFF},
                 {16, 0xEEEEFF},
                 {16, 0xFFFFFF},
                 {16, 0xEEEEFF},
                 {2, 0xDDDDFF}});
}

// There are 43 bands: one of 23, a single 8-wide band at 0x0055FF, and 41 of 9. They add up to 23
// + 8 + 369 = 400.
const std::vector<Band> kHueLineBands = {
    {23, 0xFF00BB}, {9, 0xFF00CC}, {9, 0xFF00DD}, {9, 0xFF00EE}, {9, 0xFF00FF}, {9, 0xEE00FF},
    {9, 0xDD00FF},  {9, 0xCC00FF}, {9, 0xBB00FF}, {9, 0xAA00FF}, {9, 0x9900FF}, {9, 0x8800FF},
    {9, 0x7700FF},  {9, 0x6600FF}, {9, 0x5500FF}, {9, 0x4400FF}, {9, 0x3300FF}, {9, 0x2200FF},
    {9, 0x1100FF},  {9, 0x0000FF}, {9, 0x0011FF}, {9, 0x0022FF}, {9, 0x0033FF}, {9, 0x0044FF},
    {8, 0x0055FF},  {9, 0x0066FF}, {9, 0x0077FF}, {9, 0x0088FF}, {9, 0x0099FF}, {9, 0x00AAFF},
    {9, 0x00BBFF},  {9, 0x00CCFF}, {9, 0x00DDFF}, {9, 0x00EEFF}, {9, 0x00FFFF}, {9, 0x00FFEE},
    {9, 0x00FFDD},  {9, 0x00FFCC}, {9, 0x00FFBB}, {9, 0x00FFAA}, {9, 0x00FF99}, {9, 0x00FF88},
    {9, 0x00FF77},
};

// The hue line in row 1 sits between two grey rows, and rows 3 to 15 are black.
TEST_F(ImageListTest, BottomBannerRows) {
    const Bitmap32& banner = Image(kBottomBanner);
    ExpectRow(banner, 0, kGrey);
    ExpectBands(banner, 1, kHueLineBands);
    ExpectRow(banner, 2, kGrey);
    for (int y = 3; y < 16; ++y) ExpectRow(banner, y, paint::kOpaqueBlack);
}

TEST_F(ImageListTest, TopBannerFrameRowsAndLogoBounds) {
    const Bitmap32& banner = Image(kTopBanner);
    for (int y : {0, 1, 2, 3, 4, 5, 51, 52, 53}) ExpectRow(banner, y, paint::kOpaqueBlack);
    ExpectRow(banner, 54, kGrey);
    ExpectRow(banner, 56, kGrey);
    const Bitmap32& bottom = Image(kBottomBanner);
    // Row 55 of the top banner is row 1 of the bottom banner mirrored, so column x matches column
    // 399 - x.
    for (int x = 0; x < 400; ++x) ASSERT_EQ(banner.Pixel(x, 55), bottom.Pixel(399 - x, 1)) << x;

    const std::set<Color32> palette(kLogoPalette.begin(), kLogoPalette.end());
    std::set<Color32> used;
    int ink = 0;
    // The logo's rows 6 to 50 and columns 33 to 369 give the 337 x 45 area used below.
    for (int y = 6; y <= 50; ++y) {
        for (int x = 0; x < 400; ++x) {
            const Color32 p = banner.Pixel(x, y);
            if (p == paint::kOpaqueBlack) continue;
            ASSERT_TRUE(x >= 33 && x <= 369)
                << "logo ink outside its columns at " << x << ", " << y;
            ASSERT_TRUE(palette.count(p)) << std::hex << p << " at " << std::dec << x << ", " << y;
            used.insert(p);
            ++ink;
        }
    }
    // Comparing whole sets also fails if a palette colour is never drawn.
    EXPECT_EQ(used, palette) << "the logo uses every one of its 15 colours";
    // A title that reads at a glance covers a good part of its 337 x 45 area.
    EXPECT_GT(ink, 337 * 45 / 4);
}

// The blue-over-green-over-red order and the rising blue are checked only over the first
// kLogoShades entries.
TEST(LogoPalette, FifteenColoursFromDarkToLightBlue) {
    const std::set<Color32> distinct(kLogoPalette.begin(), kLogoPalette.end());
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_EQ(kLogoPalette[0], OpaqueColor(0x001030));
    EXPECT_EQ(kLogoPalette[kLogoShades - 1], OpaqueColor(0x90C0F0));
    EXPECT_EQ(kLogoPalette[13], OpaqueColor(0xC0E0F0));
    EXPECT_EQ(kLogoPalette[14], OpaqueColor(0xF0F0F0));
    for (int i = 0; i < kLogoShades; ++i) {
        const Color32 c = kLogoPalette[static_cast<std::size_t>(i)];
        EXPECT_TRUE(paint::BlueOf(c) > paint::GreenOf(c) && paint::GreenOf(c) > paint::RedOf(c))
            << "shade " << i << " is blue";
        if (i > 0) {
            const Color32 d = kLogoPalette[static_cast<std::size_t>(i - 1)];
            EXPECT_GT(paint::BlueOf(c), paint::BlueOf(d)) << "shades run dark to light";
        }
    }
}

TEST_F(ImageListTest, ScrollerGlyphsStayInTheirCellsAndGreys) {
    const Bitmap32& font = Image(kScrollerFont);
    // Glyph pixels may be one of the six greys or opaque black, nothing else.
    const std::set<Color32> allowed = [] {
        std::set<Color32> colours(kScrollerGreys.begin(), kScrollerGreys.end());
        colours.insert(paint::kOpaqueBlack);
        return colours;
    }();
    EXPECT_EQ(
        std::set<Color32>(kScrollerGreys.begin(), kScrollerGreys.end()),
        (std::set<Color32>{OpaqueColor(0x414141), OpaqueColor(0x636363), OpaqueColor(0x838383),
                           OpaqueColor(0xA5A5A5), OpaqueColor(0xC6C6C6), OpaqueColor(0xE7E7E7)}));

    std::vector<std::vector<Color32>> cells;
    // The cells sit 5 rows by 10 across, each one's origin at (cell * 32, row * 24). Ink has to
    // stay within rows 0 to 22 and columns 1 to 30, which keeps a black margin inside each cell.
    for (int row = 0; row < 5; ++row) {
        for (int cell = 0; cell < 10; ++cell) {
            const char ch =
                kScrollerFontRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(cell)];
            std::vector<Color32> pixels;
            int ink = 0;
            for (int y = 0; y < kScrollerCellHeight; ++y) {
                for (int x = 0; x < kScrollerCellWidth; ++x) {
                    const Color32 p = font.Pixel(cell * 32 + x, row * 24 + y);
                    pixels.push_back(p);
                    ASSERT_TRUE(allowed.count(p)) << "'" << ch << "' " << x << ", " << y;
                    if (p == paint::kOpaqueBlack) continue;
                    ++ink;
                    ASSERT_TRUE(y <= 22 && x >= 1 && x <= 30)
                        << "'" << ch << "' has ink at " << x << ", " << y;
                }
            }
            // Only the space cell has no ink at all.
            EXPECT_EQ(ink == 0, ch == ' ') << "'" << ch << "'";
            cells.push_back(pixels);
        }
    }
    // Fifty different characters need fifty different cells.
    std::sort(cells.begin(), cells.end());
    // After sorting, equal cells would lie next to each other, and unique then returns an iterator
    // short of end.
    EXPECT_EQ(std::unique(cells.begin(), cells.end()), cells.end());
}

TEST_F(ImageListTest, GlyphColumnDrawsLikeACopy) {
    const Bitmap32& font = Image(kScrollerFont);
    // Column 5 of 'R' (row 1, cell 7): black and grey pixels alike replace what lies below.
    const int gx = 7 * 32 + 5;
    Bitmap32 target(3, 30);
    target.Clear(0x80FF00FF);
    // Both rectangles are 1 wide and 24 tall, with the right and bottom edges excluded, so the
    // column is copied one to one. Target row y takes font row 24 + y - 3.
    target.Draw({1, 3, 2, 27}, {gx, 24, gx + 1, 48}, font);
    for (int y = 0; y < 30; ++y) {
        // Outside rows 3 to 26 and in column 0 the fill stays, so Draw writes only its destination
        // rectangle.
        const Color32 expected = y >= 3 && y < 27 ? font.Pixel(gx, 24 + y - 3) : 0x80FF00FF;
        EXPECT_EQ(target.Pixel(1, y), expected) << y;
        EXPECT_EQ(target.Pixel(0, y), 0x80FF00FFu);
    }
}

TEST_F(ImageListTest, StripPiecesDrawAsTheScrollerUsesThem) {
    const Bitmap32& upper = Image(kUpperStrip);
    const Bitmap32& lower = Image(kLowerStrip);
    for (int c : {0, 100, 701}) {
        Bitmap32 target(1, 7);
        target.Clear(0xFFFFFFFF);
        target.Draw({0, 0, 1, 4}, {c, 0, c + 1, 3}, upper);  // three rows into four
        target.Draw({0, 4, 1, 7}, {c, 0, c + 1, 3}, lower);  // three rows as they are
        // Stretching three upper rows into four repeats row 1. Each piece ends in its black row 2,
        // so target rows 3 and 6 are black.
        const Color32 expected[] = {upper.Pixel(c, 0), upper.Pixel(c, 1), upper.Pixel(c, 1),
                                    upper.Pixel(c, 2), lower.Pixel(c, 0), lower.Pixel(c, 1),
                                    lower.Pixel(c, 2)};
        for (int y = 0; y < 7; ++y) EXPECT_EQ(target.Pixel(0, y), expected[y]) << c << ", " << y;
        EXPECT_NE(target.Pixel(0, 1), paint::kOpaqueBlack);
        EXPECT_EQ(target.Pixel(0, 3), paint::kOpaqueBlack);
        EXPECT_EQ(target.Pixel(0, 6), paint::kOpaqueBlack);
    }
}

TEST_F(ImageListTest, HighlightAndBannersCoverTheirRows) {
    Bitmap32 buffer(400, 300);
    buffer.Clear(0x12345678);
    // The highlight line covers x = 100 to 314 of row 91, the top banner covers rows 0 to 56, and
    // the bottom banner covers rows 284 to 299.
    buffer.Draw(100, 91, Image(kHighlightLine));
    buffer.Draw(0, 0, Image(kTopBanner));
    buffer.Draw(0, 284, Image(kBottomBanner));
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool covered = y <= 56 || y >= 284 || (y == 91 && x >= 100 && x <= 314);
            // No image pixel can equal the fill, whose alpha is 0x12, so any change marks a
            // covered pixel. Pixels outside the images keep the fill, which shows nothing is
            // stretched or spills over.
            ASSERT_EQ(buffer.Pixel(x, y) != 0x12345678, covered) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace vantrel::assets
