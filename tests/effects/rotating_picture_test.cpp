/*
 * Tests the rotating-picture effect: the zoom chosen for each angle, the fixed-point inverse map,
 * which picture pixel lands on each back-buffer pixel, where the buffer stays uncovered, and how
 * the angle advances and wraps. Most drawing tests use a 641 by 439 picture whose every pixel
 * encodes its own coordinates, so SampleAt can turn a drawn pixel back into its source. A value of
 * 0 marks a pixel the draw never wrote. Each test builds its own picture and target bitmaps.
 */
#include "effects/rotating_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/images/image_list.h"

namespace vantrel::effects {
namespace {

using paint::Bitmap32;
using paint::Color32;

constexpr int kW = 641;
constexpr int kH = 439;

// A picture of the real size whose pixels name their own coordinates (alpha 255).
Bitmap32 CoordinatePicture() {
    Bitmap32 b(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // x sits in bits 12 and up and y in the low 12 bits; x is at most 640 and y at most
            // 438, so the fields never overlap. For example, (167, 51) is stored as 0xFF000000 |
            // 167 << 12 | 51. The alpha byte keeps every pixel nonzero.
            b.SetPixel(x, y, 0xFF000000u | static_cast<Color32>(x) << 12 | static_cast<Color32>(y));
        }
    }
    return b;
}

struct Sample {
    int x, y;
    friend bool operator==(const Sample&, const Sample&) = default;
};

std::ostream& operator<<(std::ostream& os, const Sample& s) {
    return os << "(" << s.x << ", " << s.y << ")";
}

Sample SampleAt(const Bitmap32& target, int X, int Y) {
    const Color32 p = target.Pixel(X, Y);
    // Every picture pixel has alpha 255, so 0 can only mean the pixel was not drawn; {-1, -1} then
    // fails against any real coordinate.
    if (p == 0) return {-1, -1};
    return {static_cast<int>(p >> 12 & 0xFFF), static_cast<int>(p & 0xFFF)};
}

// Pixels still holding the clear colour 0.
std::vector<Sample> Uncovered(const Bitmap32& target) {
    std::vector<Sample> out;
    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            if (target.Pixel(x, y) == 0) out.push_back({x, y});
        }
    }
    return out;
}

TEST(RotatingPictureTest, ZoomFollowsTheAngle) {
    struct Case {
        float angle;
        double zoom;
    };
    for (auto [angle, zoom] : {Case{0.0f, 1.302968},
                               {90.0f, 1.902511},
                               {45.0f, 1.093195},
                               {180.0f, 1.302968},
                               {270.0f, 1.902511},
                               {34.5f, 1.0745}}) {
        // The 34.5-degree value is given to four places only, hence the wider tolerance.
        EXPECT_NEAR(PictureZoom(angle, kW, kH), zoom, angle == 34.5f ? 5e-4 : 5e-7) << angle;
    }
    // Symmetric about 90 degrees and repeating every 180.
    for (float angle : {1.5f, 12.0f, 36.0f, 63.0f}) {
        EXPECT_NEAR(PictureZoom(angle, kW, kH), PictureZoom(180.0f - angle, kW, kH), 2e-6);
        EXPECT_NEAR(PictureZoom(angle, kW, kH), PictureZoom(180.0f + angle, kW, kH), 2e-6);
    }
}

TEST(RotatingPictureTest, FixedPointCoefficientsAtZeroDegrees) {
    const auto map = PictureTransformation(0.0f, kW, kH).FixedPointInverse();
    ASSERT_TRUE(map);
    // At zero degrees the cross terms must be exactly 0 and the two diagonal terms equal.
    EXPECT_EQ(map->a, 3144);
    EXPECT_EQ(map->e, 3144);
    EXPECT_EQ(map->b, 0);
    EXPECT_EQ(map->d, 0);
}

TEST(RotatingPictureTest, BackBufferPixelsShowTheirPicturePixels) {
    struct Case {
        float angle;
        int X, Y;
        Sample shown;
    };
    // At 0 degrees the corners (0, 0) and (399, 299) read (167, 51) and (473, 280). That is 306
    // picture columns over 399 buffer columns, about 0.767 per pixel, close to 1 / 1.302968, the
    // zoom expected at 0 degrees.
    const Case cases[] = {
        {0.0f, 0, 0, {167, 51}},
        {0.0f, 399, 299, {473, 280}},
        {0.0f, 200, 219, {320, 219}},
        {0.0f, 100, 100, {243, 128}},
        // Right of the centre stands above it: a counter-clockwise turn.
        {90.0f, 200, 0, {435, 219}},
        {90.0f, 0, 219, {320, 114}},
    };
    const Bitmap32 picture = CoordinatePicture();
    for (const Case& c : cases) {
        Bitmap32 target(400, 300);
        DrawRotatedPicture(c.angle, picture, target);
        EXPECT_EQ(SampleAt(target, c.X, c.Y), c.shown) << c.angle << " at " << c.X << "," << c.Y;
    }
}

TEST(RotatingPictureTest, CoversTheWholeBufferAwayFromTheCornerAngles) {
    const Bitmap32 picture = CoordinatePicture();
    for (float angle : {0.0f, 1.5f, 66.0f, 90.0f, 114.0f, 180.0f, 270.0f}) {
        Bitmap32 target(400, 300);
        DrawRotatedPicture(angle, picture, target);
        EXPECT_TRUE(Uncovered(target).empty()) << angle;
    }
    // At the four right angles a 440 by 340 buffer is fully covered as well.
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        Bitmap32 target(440, 340);
        DrawRotatedPicture(angle, picture, target);
        EXPECT_TRUE(Uncovered(target).empty()) << angle;
    }
}

TEST(RotatingPictureTest, UncoveredCornersKeepTheClearColour) {
    struct Case {
        float angle;
        int x_lo, x_hi;  // the corner triangle lies in these columns and rows 0 ... y_hi
        int y_hi;
    };
    const paint::Bitmap32List images = assets::CreateImageList();
    for (auto [angle, x_lo, x_hi, y_hi] :
         {Case{36.0f, 0, 100, 72}, {216.0f, 0, 100, 72}, {144.0f, 299, 399, 72}}) {
        Bitmap32 target(400, 300);
        DrawRotatedPicture(angle, images.Bitmap(assets::kBackgroundPicture), target);
        const std::vector<Sample> corner = Uncovered(target);
        // Between 3000 and 3800 pixels stay clear, and each must lie inside the case's corner box,
        // so a stray gap anywhere else fails the test.
        EXPECT_GT(corner.size(), 3000u) << angle;
        EXPECT_LE(corner.size(), 3800u) << angle;
        for (const Sample& p : corner) {
            ASSERT_TRUE(p.x >= x_lo && p.x <= x_hi && p.y <= y_hi) << angle << " " << p;
        }
        const int corner_x = x_lo == 0 ? 0 : 399;
        EXPECT_EQ(target.Pixel(corner_x, 0), 0u) << angle;
    }
}

TEST(RotatingPictureTest, DrawsTheRealPictureOpaquely) {
    const paint::Bitmap32List images = assets::CreateImageList();
    Bitmap32 target(400, 300);
    // Clearing to a nonzero colour first shows that drawn pixels replace the old value instead of
    // mixing with it.
    target.Clear(0x11223344);
    DrawRotatedPicture(0.0f, images.Bitmap(assets::kBackgroundPicture), target);
    // Picture pixel (167, 51) lies in square column 2, row 0: the top row's colour.
    EXPECT_EQ(target.Pixel(0, 0), 0xFF9C0063u);
    // (320, 219): square column 4, row 3, an odd sum: black, with its alpha.
    EXPECT_EQ(target.Pixel(200, 219), 0xFF000000u);
}

TEST(RotatingPictureTest, LargerBufferKeepsTheSameTopLeftPart) {
    const Bitmap32 picture = CoordinatePicture();
    for (float angle : {0.0f, 36.0f, 90.0f, 144.0f, 301.5f}) {
        Bitmap32 normal(400, 300);
        Bitmap32 large(440, 340);
        DrawRotatedPicture(angle, picture, normal);
        // Placement is anchored at the buffer's top-left corner, so every pixel of the shared 400
        // by 300 area must match exactly.
        DrawRotatedPicture(angle, picture, large);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                ASSERT_EQ(normal.Pixel(x, y), large.Pixel(x, y)) << angle << " " << x << "," << y;
            }
        }
    }
}

TEST(RotatingPictureTest, AngleAdvancesOneAndAHalfDegreesAndWrapsFarOut) {
    struct Case {
        float angle, next;
    };
    // The last two cases show the wrap: the sums 8388000 and 8388000.5 come back as 0 and 0.5.
    for (auto [angle, next] : {Case{0.0f, 1.5f},
                               {358.5f, 360.0f},
                               {360.0f, 361.5f},
                               {8387997.0f, 8387998.5f},
                               {8387998.5f, 0.0f},
                               {8387999.0f, 0.5f}}) {
        EXPECT_EQ(AdvanceAngle(angle), next) << angle;
    }
    // Every frame up to the wrap is the plain single-precision sum, exact in steps of 1.5.
    float angle = 0.0f;
    long frame = 0;
    while (true) {
        const float next = AdvanceAngle(angle);
        ++frame;
        // The first result smaller than its input is the wrap. Every frame before it must equal
        // 1.5 times its frame number exactly.
        if (next < angle) break;
        ASSERT_EQ(static_cast<double>(next), 1.5 * static_cast<double>(frame)) << frame;
        angle = next;
    }
    // Since 5592000 times 1.5 is 8388000, the wrap happens on that call, made from 8387998.5.
    EXPECT_EQ(frame, 5592000);
}

}  // namespace
}  // namespace vantrel::effects
