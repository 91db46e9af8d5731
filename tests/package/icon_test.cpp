// The desktop icon drawn from the banner's logo: which pixels count as the logo, where the
// scaled logo lands on the square, and that scaling keeps every stroke's share of the light.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "assets/images/image_list.h"
#include "platform/paint/color32.h"
#include "tools/dump/dump_icon.h"

namespace vantrel::dump {
namespace {

using paint::Bitmap32;
using paint::OpaqueColor;
using paint::Rect;


// A black 400 x 57 banner with the grey frame row under the logo rows, as the real one has.
Bitmap32 BlackBanner() {
    Bitmap32 banner(400, 57);
    banner.Clear(paint::kOpaqueBlack);
    for (int x = 0; x < 400; ++x) banner.SetPixel(x, 54, OpaqueColor(0x444444));
    return banner;
}

void FillRect(Bitmap32& bitmap, Rect r, paint::Color32 c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) bitmap.SetPixel(x, y, c);
}

double MeanRed(const Bitmap32& bitmap, Rect r) {
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) sum += paint::RedOf(bitmap.Pixel(x, y));
    return sum / (r.Width() * r.Height());
}

TEST(LogoBounds, TakesOnlyTheLogoRowsInk) {
    Bitmap32 banner = BlackBanner();
    banner.SetPixel(5, 2, paint::kOpaqueWhite);  // above the logo rows
    banner.SetPixel(50, 10, OpaqueColor(0x000001));
    banner.SetPixel(300, 50, OpaqueColor(0x102030));
    banner.SetPixel(120, 6, paint::kOpaqueWhite);
    EXPECT_EQ(LogoBounds(banner), (Rect{50, 6, 301, 51}));
}

TEST(LogoBounds, EmptyWhenTheLogoRowsAreBlack) {
    Bitmap32 banner = BlackBanner();
    EXPECT_TRUE(LogoBounds(banner).Empty());
    EXPECT_TRUE(MakeIcon(banner, 48).Empty());
}

TEST(MakeIcon, CentresTheLogoAtTheSquaresWidthLessTheMargin) {
    // A 160 x 20 white logo becomes 42 x 5 on a 48 px square (margin 3): rows 21 to 25.
    Bitmap32 banner = BlackBanner();
    FillRect(banner, {40, 10, 200, 30}, paint::kOpaqueWhite);
    const Bitmap32 icon = MakeIcon(banner, 48);
    ASSERT_EQ(icon.Width(), 48);
    ASSERT_EQ(icon.Height(), 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 3 && x < 45 && y >= 21 && y < 26;
            ASSERT_EQ(icon.Pixel(x, y), inside ? paint::kOpaqueWhite : paint::kOpaqueBlack) << x << "," << y;
        }
    }
}

TEST(MakeIcon, ThinStrokesKeepTheirShareOfTheLight) {
    // Vertical one-pixel lines every 7 columns: picking one source pixel per icon pixel would
    // lose most of them; averaging areas keeps the logo's mean brightness.
    Bitmap32 banner = BlackBanner();
    for (int x = 33; x < 369; x += 7) FillRect(banner, {x, 6, x + 1, 51}, paint::kOpaqueWhite);
    const Rect logo = LogoBounds(banner);
    const double logo_mean = MeanRed(banner, logo);
    for (int size : {48, 128, 256}) {
        const Bitmap32 icon = MakeIcon(banner, size);
        const int margin = size / 16;
        const int width = size - 2 * margin;
        const int height = static_cast<int>(
            std::lround(static_cast<double>(logo.Height()) * width / logo.Width()));
        const int top = (size - height) / 2;
        EXPECT_NEAR(MeanRed(icon, {margin, top, margin + width, top + height}), logo_mean, 1.0)
            << size;
    }
}

TEST(MakeIcon, TheProgramsBannerGivesOpaqueIconsWithInk) {
    const paint::Bitmap32List images = assets::CreateImageList();
    const Bitmap32& banner = images.Bitmap(assets::kTopBanner);
    for (int size : {48, 128, 256}) {
        const Bitmap32 icon = MakeIcon(banner, size);
        ASSERT_EQ(icon.Width(), size);
        ASSERT_EQ(icon.Height(), size);
        bool ink = false;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(paint::AlphaOf(icon.Pixel(x, y)), 255);
                ink = ink || (icon.Pixel(x, y) & 0xFFFFFF) != 0;
            }
        }
        EXPECT_TRUE(ink) << size;
        EXPECT_EQ(icon.Pixel(0, 0), paint::kOpaqueBlack);
        EXPECT_EQ(icon.Pixel(size - 1, size - 1), paint::kOpaqueBlack);
    }
}

}  // namespace
}  // namespace vantrel::dump
