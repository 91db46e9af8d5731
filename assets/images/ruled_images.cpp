// The images made from their rules: the checkerboard picture, the two colour strips, the menu
// highlight line and the bottom banner.
#include <cstdint>
#include <vector>

#include "assets/images/image_makers.h"

namespace vantrel::assets {

namespace {

using paint::Bitmap32;
using paint::Color32;
using paint::OpaqueColor;

// A band of colour: its width in columns.
struct Band {
    Color32 color;
    int width;
};

// Run of bands in which one channel (shift 16 red, 8 green, 0 blue) steps from `from` by
// `step` per band while the others stay as in `base`.
void AddRun(std::vector<Band>& bands, std::uint32_t base, int shift, int from, int step,
            int count) {
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint32_t>(from + step * i);
        bands.push_back({OpaqueColor(base | value << shift), 0});
    }
}

void FillRowWithBands(Bitmap32& image, int y, const std::vector<Band>& bands) {
    int x = 0;
    for (const Band& band : bands) {
        for (int i = 0; i < band.width; ++i) image.SetPixel(x++, y, band.color);
    }
}

void FillRow(Bitmap32& image, int y, Color32 color) {
    for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, color);
}

// The 44 bands of the lower strip: once around the hue circle in steps of 0x22, band 0 36
// columns wide and every other band 16.
std::vector<Band> LowerStripBands() {
    std::vector<Band> bands;
    AddRun(bands, 0xFF0000, 0, 0xDD, -0x22, 7);   // blue falling
    AddRun(bands, 0xFF0000, 8, 0x11, 0x22, 8);    // green rising
    AddRun(bands, 0x00FF00, 16, 0xDD, -0x22, 7);  // red falling
    AddRun(bands, 0x00FF00, 0, 0x11, 0x22, 8);    // blue rising
    AddRun(bands, 0x0000FF, 8, 0xDD, -0x22, 7);   // green falling
    AddRun(bands, 0x0000FF, 16, 0x11, 0x22, 7);   // red rising
    for (Band& band : bands) band.width = 16;
    bands.front().width = 36;
    return bands;
}

// The 43 bands of the bottom banner's hue line, steps of 0x11: band 0 23 columns wide, the
// band #0055FF 8, every other band 9.
std::vector<Band> HueLineBands() {
    std::vector<Band> bands;
    AddRun(bands, 0xFF0000, 0, 0xBB, 0x11, 5);     // blue rising
    AddRun(bands, 0x0000FF, 16, 0xEE, -0x11, 15);  // red falling
    AddRun(bands, 0x0000FF, 8, 0x11, 0x11, 15);    // green rising
    AddRun(bands, 0x00FF00, 0, 0xEE, -0x11, 8);    // blue falling
    for (Band& band : bands) {
        band.width = band.color == OpaqueColor(0x0055FF) ? 8 : 9;
    }
    bands.front().width = 23;
    return bands;
}

}  // namespace

Bitmap32 MakeBackgroundPicture() {
    constexpr int kWidth = 641;
    constexpr int kHeight = 439;
    constexpr int kSquare = 64;
    // The colour of each square row, top to bottom.
    constexpr Color32 kRowColors[] = {
        OpaqueColor(0x9C0063), OpaqueColor(0xAD0052), OpaqueColor(0xBD0042), OpaqueColor(0xCE0031),
        OpaqueColor(0xDE0021), OpaqueColor(0xEF0010), OpaqueColor(0xFF0000)};
    Bitmap32 image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // The top row of squares is one pixel short: it covers rows 0-62.
        const int square_row = y < kSquare - 1 ? 0 : 1 + (y - (kSquare - 1)) / kSquare;
        image.SetPixel(0, y, paint::kOpaqueBlack);  // column 0 belongs to no square
        for (int x = 1; x < kWidth; ++x) {
            const int square_column = (x - 1) / kSquare;
            const bool colored = (square_column + square_row) % 2 == 0;
            image.SetPixel(x, y, colored ? kRowColors[square_row] : paint::kOpaqueBlack);
        }
    }
    return image;
}

Bitmap32 MakeLowerStrip() {
    Bitmap32 image(724, 4);
    const std::vector<Band> bands = LowerStripBands();
    FillRowWithBands(image, 0, bands);
    FillRowWithBands(image, 1, bands);
    FillRow(image, 2, paint::kOpaqueBlack);
    FillRow(image, 3, paint::kOpaqueBlack);
    return image;
}

Bitmap32 MakeUpperStrip() {
    const Bitmap32 lower = MakeLowerStrip();
    Bitmap32 image(lower.Width(), lower.Height());
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            image.SetPixel(x, y, lower.Pixel(image.Width() - 1 - x, y));
        }
    }
    return image;
}

Bitmap32 MakeHighlightLine() {
    std::vector<Band> bands = {{OpaqueColor(0x3333FF), 5}};
    // Red and green rise together by 0x11 per band, from #4444FF to #FFFFFF.
    for (std::uint32_t i = 0; i < 12; ++i) {
        const std::uint32_t level = 0x44 + 0x11 * i;
        bands.push_back({OpaqueColor(level << 16 | level << 8 | 0xFF), 16});
    }
    bands.push_back({OpaqueColor(0xEEEEFF), 16});
    bands.push_back({OpaqueColor(0xDDDDFF), 2});
    Bitmap32 image(215, 1);
    FillRowWithBands(image, 0, bands);
    return image;
}

Bitmap32 MakeBottomBanner() {
    Bitmap32 image(400, 16);
    image.Clear(paint::kOpaqueBlack);
    FillRow(image, 0, kBannerGrey);
    FillRowWithBands(image, 1, HueLineBands());
    FillRow(image, 2, kBannerGrey);
    return image;
}

}  // namespace vantrel::assets
