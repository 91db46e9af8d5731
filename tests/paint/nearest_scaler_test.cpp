// Nearest-pixel enlargement into a target: the fitted rectangle, which frame pixel each target
// pixel shows, the bars, and the repaint of a paint box whose buffer is wider than the box.
#include "platform/paint/nearest_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paint/paint_box32.h"
#include "tests/paint/picture.h"

namespace vantrel::paint {
namespace {

using testing::Label;
using testing::LabelledBitmap;

constexpr Color32 kUntouched = 0x12345678;

// The target as rows of labels: '#' for a bar, '.' for a pixel the scaler must not write.
std::vector<std::string> TargetPicture(const std::vector<Color32>& pixels, int width, int height,
                                       int pitch) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < pitch; ++x) {
            const Color32 p = pixels[static_cast<std::size_t>(y * pitch + x)];
            if (x >= width) {
                row += p == kUntouched ? "" : "!";
            } else if (p == 0xFF000000u) {
                row += '#';
            } else if (p == kUntouched) {
                row += '.';
            } else {
                row += static_cast<char>(p & 0xFFu);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

struct ScaleCase {
    const char* name;
    int frame_width;
    int frame_height;
    int target_width;
    int target_height;
    std::vector<std::string> expected;
};

TEST(NearestScaler, EnlargesCentredWithBars) {
    const ScaleCase cases[] = {
        {"same size", 2, 2, 2, 2, {"ab", "cd"}},
        {"twice", 2, 2, 4, 4, {"aabb", "aabb", "ccdd", "ccdd"}},
        {"bars left and right", 2, 2, 6, 4, {"#aabb#", "#aabb#", "#ccdd#", "#ccdd#"}},
        {"bars above and below", 2, 2, 4, 6, {"####", "aabb", "aabb", "ccdd", "ccdd", "####"}},
        // 4 x 3 fits 5 x 3: the odd spare column goes right; centres pick 0 1 1 2 and 0 1 1.
        {"not a whole scale", 3, 2, 5, 3, {"abbc#", "deef#", "deef#"}},
        {"one and a half", 2, 2, 3, 3, {"abb", "cdd", "cdd"}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap32 frame = LabelledBitmap(c.frame_width, c.frame_height);
        const int pitch = c.target_width + 1;  // a pixel past each row that must stay as it was
        std::vector<Color32> target(static_cast<std::size_t>(pitch * c.target_height), kUntouched);
        NearestScaler scaler;
        for (int round = 0; round < 2; ++round) {  // the second with the columns kept
            scaler.Scale({frame.ScanLine(0), c.frame_width, c.frame_height, c.frame_width},
                         {target.data(), c.target_width, c.target_height, pitch});
            EXPECT_EQ(TargetPicture(target, c.target_width, c.target_height, pitch), c.expected);
        }
    }
}

// Full screen and back: each new target gets its bars, though one scaler serves them all.
TEST(NearestScaler, EveryNewTargetGetsItsBars) {
    const Bitmap32 frame = LabelledBitmap(2, 2);
    const FrameView view{frame.ScanLine(0), 2, 2, 2};
    std::vector<Color32> wide(6 * 4, kUntouched);
    std::vector<Color32> tall(4 * 6, kUntouched);
    NearestScaler scaler;
    scaler.Scale(view, {wide.data(), 6, 4, 6});
    scaler.Scale(view, {tall.data(), 4, 6, 4});
    EXPECT_EQ(TargetPicture(tall, 4, 6, 4),
              (std::vector<std::string>{"####", "aabb", "aabb", "ccdd", "ccdd", "####"}));
    std::fill(wide.begin(), wide.end(), kUntouched);
    scaler.Scale(view, {wide.data(), 6, 4, 6});
    EXPECT_EQ(TargetPicture(wide, 6, 4, 6),
              (std::vector<std::string>{"#aabb#", "#aabb#", "#ccdd#", "#ccdd#"}));
}

TEST(NearestScaler, FitsTheFrameAsTheRendererDoes) {
    const struct {
        int width, height;
        Rect expected;
    } cases[] = {
        {400, 300, {0, 0, 400, 300}},
        {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1680, 1080}},
        {1280, 1024, {0, 32, 1280, 992}},
        {0, 300, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitCentred(400, 300, c.width, c.height), c.expected)
            << c.width << " x " << c.height;
    }
}

// A box smaller than the buffer it kept: the enlarged frame is the box's top-left region.
TEST(NearestScaler, PaintBoxEnlargesItsRegionOfAWiderBuffer) {
    PaintBox32 box;
    box.SetSize(3, 2);
    Bitmap32& buffer = box.Buffer();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            buffer.SetPixel(x, y, Label(static_cast<char>('a' + 3 * y + x)));
    box.SetSize(2, 1);  // the buffer keeps its 3 x 2 pixels
    std::vector<Color32> target(4 * 2, kUntouched);
    NearestScaler scaler;
    box.PaintScaled({target.data(), 4, 2, 4}, scaler);
    EXPECT_EQ(TargetPicture(target, 4, 2, 4), (std::vector<std::string>{"aabb", "aabb"}));
}

}  // namespace
}  // namespace vantrel::paint
