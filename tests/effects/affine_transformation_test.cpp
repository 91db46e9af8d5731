/*
 * Checks AffineTransformation's composition and inverses, then checks that every way of drawing a
 * bitmap through it gives the same pixels. TransformPerPixel is the reference, and both Transform
 * on each copy path this machine offers and TransformOverFill must match it exactly. Source
 * pictures encode each pixel's coordinates or scatter colours, and targets start cleared to, or
 * patterned from, a colour with zero alpha, so a wrong sample or a stray write changes a compared
 * pixel. Lambdas in Draw and Case let one loop run every map over every path.
 */
#include "platform/paint/affine_transformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/rotating_picture.h"

namespace vantrel::paint {
namespace {

// Alpha is zero while every source pixel here has alpha 0xFF, so no drawn pixel can equal this
// colour or its patterned variants.
constexpr Color32 kUntouched = 0x00ABCDEF;

// Pixels name their own coordinates, so a destination pixel tells which source pixel it shows.
Bitmap32 CoordinatePicture(int width, int height) {
    Bitmap32 b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // x goes from bit 12 up and y into the low 12 bits, so the colour is unique for
            // coordinates below 4096: (3, 4) gives 0xFF003004.
            b.SetPixel(x, y, 0xFF000000u | static_cast<Color32>(x) << 12 | static_cast<Color32>(y));
        }
    }
    return b;
}

// 256 colours scattered so that neighbours differ and each colour's bytes differ: a sample
// from the wrong pixel shows.
Bitmap32 ScatteredColours(int width, int height) {
    Bitmap32 b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // x = 1, y = 0 gives k = 37: red 37, green 259 & 0xFF = 3, blue 218.
            const auto k = static_cast<Color32>((x * 37 + y * 101 + (x * y) % 7) % 256);
            b.SetPixel(x, y, 0xFF000000u | k << 16 | (k * 7 & 0xFF) << 8 | (255 - k));
        }
    }
    return b;
}

// Every copy path this build and processor have.
std::vector<CopyPath> AvailablePaths() {
    std::vector<CopyPath> paths;
    for (CopyPath path : {CopyPath::Scalar, CopyPath::Gathered}) {
        // A path the build or processor lacks is left out, so on such a machine only the remaining
        // paths are compared.
        if (CopyPathAvailable(path)) paths.push_back(path);
    }
    return paths;
}

const char* PathName(CopyPath path) {
    return path == CopyPath::Gathered ? "gathered" : "scalar";
}

// Each way of drawing src through t: the per-pixel reference, then every copy path.
struct Draw {
    std::string name;
    std::function<void(Bitmap32&, const AffineTransformation&, const Rect& area)> draw;
};

std::vector<Draw> EveryDraw(const Bitmap32& src) {
    // The reference comes first, because ExpectFastMatchesPerPixel draws with front() and compares
    // the others to it. The lambdas hold src by reference, so the Draws must not outlive it.
    std::vector<Draw> draws{
        {"per pixel", [&src](Bitmap32& dst, const AffineTransformation& t, const Rect& area) {
             TransformPerPixel(dst, src, t, area);
         }}};
    for (CopyPath path : AvailablePaths()) {
        draws.push_back({std::string(PathName(path)) + " copy",
                         [&src, path](Bitmap32& dst, const AffineTransformation& t,
                                      const Rect& area) { Transform(dst, src, t, area, path); }});
    }
    return draws;
}

TEST(AffineTransformationTest, OperationsComposeInCallOrder) {
    AffineTransformation t;
    t.Translate(10.0f, 20.0f);
    t.Scale(2.0f, 3.0f);  // a point is moved first, then scaled
    // Points are row vectors multiplied by the matrix, so moving then scaling maps (x, y) to (2x +
    // 20, 3y + 60), with the translation in the bottom row.
    const Matrix3 expected{{{2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {20.0f, 60.0f, 1.0f}}};
    EXPECT_EQ(t.Matrix(), expected);

    t.Clear();
    const Matrix3 identity{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    EXPECT_EQ(t.Matrix(), identity);

    t.Rotate(90.0f);  // x' = x c + y s, y' = -x s + y c
    EXPECT_EQ(t.Matrix()[0][1], -1.0f);
    EXPECT_EQ(t.Matrix()[1][0], 1.0f);
    // The cosine of 90 degrees in float is not exactly zero, so only this entry gets a tolerance.
    EXPECT_LT(std::abs(t.Matrix()[0][0]), 1e-7f);
}

TEST(AffineTransformationTest, InverseUndoesTheMatrix) {
    const AffineTransformation t = effects::PictureTransformation(36.0f, 641, 439);
    // The result is tested for a value before *r is read below.
    const auto r = t.Inverse();
    ASSERT_TRUE(r);
    const Matrix3& m = t.Matrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            // Summed in double so the test's own rounding stays well below 1e-4.
            for (int k = 0; k < 3; ++k) sum += double{m[i][k]} * double{(*r)[k][j]};
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-4) << i << j;
        }
    }
}

TEST(AffineTransformationTest, SingularMatrixDrawsNothing) {
    AffineTransformation t;
    t.SetSourceRect({0.0f, 0.0f, 8.0f, 8.0f});
    // A zero x scale collapses the map, so neither the float inverse nor the fixed-point inverse
    // exists, and every draw must leave the target untouched.
    t.Scale(0.0f, 1.0f);
    EXPECT_FALSE(t.Inverse());
    EXPECT_FALSE(t.FixedPointInverse());
    const Bitmap32 src = CoordinatePicture(8, 8);
    for (const Draw& d : EveryDraw(src)) {
        Bitmap32 dst(8, 8);
        dst.Clear(kUntouched);
        d.draw(dst, t, dst.BoundsRect());
        for (int y = 0; y < 8; ++y) {
            // ASSERT ends the whole test at the first bad pixel.
            for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.Pixel(x, y), kUntouched) << d.name;
        }
    }
}

// Destination pixel (X, Y) shows source pixel (x, y), or nothing (-1, -1).
TEST(AffineTransformationTest, SamplesTheNearestPixelTheLowerOneAtATie) {
    struct Case {
        std::string name;
        std::function<void(AffineTransformation&)> build;
        FloatRect source;
        int X, Y, x, y;
    };
    const FloatRect whole{0.0f, 0.0f, 16.0f, 16.0f};
    const auto identity = [](AffineTransformation&) {};
    const auto moved = [](AffineTransformation& t) { t.Translate(5.0f, 7.0f); };
    const auto doubled = [](AffineTransformation& t) { t.Scale(2.0f, 2.0f); };
    // With the source doubled, (2, 3) falls on (1, 1.5) and the tie picks row 1, while (32, 0)
    // falls on 16, past the 16-pixel source. In the part cases the rectangle reads as left, top,
    // right, bottom: pixel 10 is cut by 10.5, pixel 14 starts at the right edge, and row 12 runs
    // past 12.5.
    const std::vector<Case> cases{
        {"identity", identity, whole, 3, 4, 3, 4},
        {"identity", identity, whole, 15, 15, 15, 15},
        {"identity", identity, whole, 16, 3, -1, -1},
        {"moved", moved, whole, 5, 7, 0, 0},
        {"moved", moved, whole, 4, 7, -1, -1},
        {"doubled", doubled, whole, 1, 1, 0, 0},  // 0.5 is a tie: the lower pixel
        {"doubled", doubled, whole, 2, 3, 1, 1},
        {"doubled", doubled, whole, 31, 31, 15, 15},
        {"doubled", doubled, whole, 32, 0, -1, -1},
        // Only whole pixels inside the source rectangle are sampled.
        {"part", identity, {10.5f, 2.0f, 14.0f, 12.5f}, 10, 5, -1, -1},
        {"part", identity, {10.5f, 2.0f, 14.0f, 12.5f}, 11, 2, 11, 2},
        {"part", identity, {10.5f, 2.0f, 14.0f, 12.5f}, 13, 11, 13, 11},
        {"part", identity, {10.5f, 2.0f, 14.0f, 12.5f}, 14, 11, -1, -1},
        {"part", identity, {10.5f, 2.0f, 14.0f, 12.5f}, 13, 12, -1, -1},
        {"empty source rectangle", identity, {}, 0, 0, -1, -1},
    };
    const Bitmap32 src = CoordinatePicture(16, 16);
    const std::vector<Draw> draws = EveryDraw(src);
    for (const Case& c : cases) {
        AffineTransformation t;
        t.SetSourceRect(c.source);
        c.build(t);
        for (const Draw& d : draws) {
            // 40 by 40 holds the doubled 32 by 32 image with room past it, so the untouched pixels
            // beyond it are checked.
            Bitmap32 dst(40, 40);
            dst.Clear(kUntouched);
            d.draw(dst, t, dst.BoundsRect());
            const Color32 expected = c.x < 0 ? kUntouched : src.Pixel(c.x, c.y);
            EXPECT_EQ(dst.Pixel(c.X, c.Y), expected)
                << c.name << " at " << c.X << "," << c.Y << ", " << d.name;
        }
    }
}

void ExpectSamePixels(const Bitmap32& a, const Bitmap32& b, const std::string& what) {
    // Sizes are asserted first so the loops below stay inside both bitmaps.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << what << " at " << x << "," << y;
        }
    }
}

// A target whose every pixel differs from its neighbours, so that a pixel written where it
// should not be shows.
Bitmap32 PatternTarget(int width, int height) {
    Bitmap32 b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, kUntouched ^ static_cast<Color32>(x * 7 + y));
    }
    return b;
}

// Every draw over a target holding a pattern, so that untouched pixels are compared too; only
// the pixels inside `area` are drawn, the whole target when it is empty.
void ExpectFastMatchesPerPixel(const std::vector<Draw>& draws, const AffineTransformation& t,
                               int width, int height, const std::string& what, Rect area = {}) {
    // An empty Rect means the whole target. Rects read as left, top, right, bottom, with right and
    // bottom excluded, as the rows 57 to 283 case shows.
    if (area.Empty()) area = {0, 0, width, height};
    Bitmap32 plain = PatternTarget(width, height);
    // Each draw starts from a fresh pattern, so only pixels written inside area can differ.
    draws.front().draw(plain, t, area);
    for (std::size_t i = 1; i < draws.size(); ++i) {
        Bitmap32 fast = PatternTarget(width, height);
        draws[i].draw(fast, t, area);
        ExpectSamePixels(fast, plain, what + ", " + draws[i].name);
    }
}

TEST(AffineTransformationTest, FastDrawMatchesThePerPixelDrawForThePicture) {
    for (const Bitmap32& picture : {CoordinatePicture(641, 439), ScatteredColours(641, 439)}) {
        const std::vector<Draw> draws = EveryDraw(picture);
        std::vector<float> angles;
        // 480 angles 0.75 degrees apart cover a full turn; the far angles push the angle well past
        // one turn.
        for (int k = 0; k < 480; ++k) angles.push_back(0.75f * static_cast<float>(k));
        for (float far : {361.5f, 1000.5f, 99999.0f, 8387998.5f}) angles.push_back(far);
        for (float angle : angles) {
            const AffineTransformation t = effects::PictureTransformation(angle, 641, 439);
            ExpectFastMatchesPerPixel(draws, t, 400, 300, std::to_string(angle));
            // An ASSERT that fails inside the helper returns only from the helper, so the loop
            // checks here and stops instead of repeating the failure for every angle.
            if (::testing::Test::HasFatalFailure()) return;
        }
        for (float angle : {0.0f, 12.0f, 36.0f, 90.0f, 144.0f, 216.0f, 301.5f}) {
            const AffineTransformation t = effects::PictureTransformation(angle, 641, 439);
            const std::string at = std::to_string(angle);
            // A larger target, and a tiny one of odd size.
            ExpectFastMatchesPerPixel(draws, t, 440, 340, "440 x 340 " + at);
            ExpectFastMatchesPerPixel(draws, t, 37, 23, "37 x 23 " + at);
            // Parts of the target: a band of rows, and one reaching past three edges.
            ExpectFastMatchesPerPixel(draws, t, 400, 300, "rows 57 to 283 " + at,
                                      {0, 57, 400, 284});
            ExpectFastMatchesPerPixel(draws, t, 400, 300, "past the edges " + at,
                                      {-9, 3, 213, 420});
        }
    }
}

TEST(AffineTransformationTest, FastDrawMatchesThePerPixelDrawForOtherMaps) {
    struct Case {
        std::string name;
        std::function<void(AffineTransformation&)> build;
        FloatRect source;
    };
    const FloatRect whole{0.0f, 0.0f, 90.0f, 70.0f};
    const std::vector<Case> cases{
        {"mirrored left to right",
         [](auto& t) {
             t.Scale(-1.0f, 1.0f);
             t.Translate(120.0f, 3.0f);
         },
         whole},
        {"upside down",
         [](auto& t) {
             t.Scale(1.0f, -1.0f);
             t.Translate(0.0f, 80.0f);
         },
         whole},
        {"quarter turn",
         [](auto& t) {
             t.Rotate(-90.0f);
             t.Translate(10.0f, 100.0f);
         },
         whole},
        {"zoomed in",
         [](auto& t) {
             t.Rotate(17.0f);
             t.Scale(7.3f, 5.1f);
             t.Translate(-200.0f, -90.0f);
         },
         whole},
        {"shrunk",
         [](auto& t) {
             t.Rotate(-123.0f);
             t.Scale(0.11f, 0.23f);
             t.Translate(60.0f, 50.0f);
         },
         whole},
        {"stretched across",
         [](auto& t) {
             t.Scale(1.0f, 0.01f);
             t.Translate(0.5f, 40.0f);
         },
         whole},
        // The sums would leave 32 bits: drawn by the per-pixel path.
        {"vanishingly small", [](auto& t) { t.Scale(1e-4f, 1e-4f); }, whole},
        {"off the target", [](auto& t) { t.Translate(-500.0f, 20.0f); }, whole},
        {"part of the source",
         [](auto& t) {
             t.Rotate(33.0f);
             t.Translate(30.0f, -5.0f);
         },
         {12.25f, 7.0f, 61.5f, 44.75f}},
        {"source rectangle past the bitmap",
         [](auto& t) { t.Rotate(5.0f); },
         {-40.0f, -10.0f, 300.0f, 300.0f}},
    };
    // The 130 by 110 target exceeds the 90 by 70 source, so maps that move or shrink it leave
    // pixels beside it to compare.
    for (const Bitmap32& src : {CoordinatePicture(90, 70), ScatteredColours(90, 70)}) {
        const std::vector<Draw> draws = EveryDraw(src);
        for (const Case& c : cases) {
            AffineTransformation t;
            t.SetSourceRect(c.source);
            c.build(t);
            ExpectFastMatchesPerPixel(draws, t, 130, 110, c.name);
        }
    }
}

// The one-pass fill and draw against its two steps, a fill of the area and then the per-pixel
// draw over it, on a target holding a pattern so that pixels outside the area are compared too.
TEST(AffineTransformationTest, DrawOverFillMatchesFillThenDraw) {
    struct Case {
        std::string name;
        std::function<AffineTransformation()> build;
        Rect area;
    };
    const auto picture_at = [](float angle) {
        // Factories, so each case builds its transformation only when the loop runs it; built
        // copies source and steps into its closure.
        return [angle] { return effects::PictureTransformation(angle, 641, 439); };
    };
    const auto built = [](FloatRect source, std::function<void(AffineTransformation&)> steps) {
        return [source, steps] {
            AffineTransformation t;
            t.SetSourceRect(source);
            steps(t);
            return t;
        };
    };
    const FloatRect whole{0.0f, 0.0f, 641.0f, 439.0f};
    const Rect target{0, 0, 400, 300};
    const Rect between_banners{0, 57, 400, 284};
    std::vector<Case> cases;
    // Whole rows, the top-left and top-right corners the picture leaves at some angles.
    for (float angle : {0.0f, 12.0f, 36.0f, 45.0f, 90.0f, 144.0f, 168.0f, 216.0f, 301.5f}) {
        const std::string at = std::to_string(angle);
        cases.push_back({"whole target " + at, picture_at(angle), target});
        cases.push_back({"rows 57 to 283 " + at, picture_at(angle), between_banners});
        cases.push_back({"past the edges " + at, picture_at(angle), {-9, 3, 213, 420}});
    }
    // An area of zero width, then an area wholly to the right of the 400-pixel-wide target.
    cases.push_back({"empty area", picture_at(36.0f), {50, 50, 50, 90}});
    cases.push_back({"area off the target", picture_at(36.0f), {400, 0, 500, 300}});
    // Rows that the picture misses altogether, and rows it crosses in the middle.
    cases.push_back({"shrunk",
                     built(whole,
                           [](auto& t) {
                               t.Rotate(-123.0f);
                               t.Scale(0.11f, 0.23f);
                               t.Translate(160.0f, 150.0f);
                           }),
                     target});
    cases.push_back({"part of the source",
                     built({12.25f, 7.0f, 61.5f, 44.75f},
                           [](auto& t) {
                               t.Rotate(33.0f);
                               t.Translate(30.0f, -5.0f);
                           }),
                     {-3, 2, 180, 150}});
    // Nothing to draw: the area is only filled.
    cases.push_back(
        {"no inverse", built(whole, [](auto& t) { t.Scale(0.0f, 1.0f); }), between_banners});
    cases.push_back({"empty source rectangle", built({}, [](auto&) {}), between_banners});
    // The sums would leave 32 bits: the per-pixel path draws over the fill.
    cases.push_back({"vanishingly small", built(whole, [](auto& t) { t.Scale(1e-4f, 1e-4f); }),
                     between_banners});

    // The scattered picture, so a sample from a neighbouring pixel changes the colour.
    const Bitmap32 src = ScatteredColours(641, 439);
    // Black fills by bytes, another colour by whole pixels.
    for (Color32 fill : {Color32{0}, Color32{0xFF123456u}}) {
        for (const Case& c : cases) {
            const AffineTransformation t = c.build();
            Bitmap32 two_steps = PatternTarget(400, 300);
            // The reference: fill the area, then run the per-pixel draw clipped to the same area.
            two_steps.FillRect(c.area, fill);
            TransformPerPixel(two_steps, src, t, c.area);
            for (CopyPath path : AvailablePaths()) {
                Bitmap32 one_pass = PatternTarget(400, 300);
                // One call per available path, each on a fresh pattern.
                TransformOverFill(one_pass, src, t, c.area, fill, path);
                ExpectSamePixels(one_pass, two_steps,
                                 c.name + ", " + PathName(path) + ", fill " + std::to_string(fill));
                // Stops the test once ExpectSamePixels has asserted, instead of reporting every
                // later case.
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace vantrel::paint
