// The paint box: the 40-pixel resize rule and the repaint copy.
#include "platform/paint/paint_box32.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::paint {
namespace {

struct ResizeCase {
    int box_width;
    int box_height;
    int buffer_width;  // expected after the box goes from 400 x 300 to the size above
    int buffer_height;
};

const ResizeCase kResizeCases[] = {
    {400, 300, 400, 300},  // same size
    {401, 300, 401, 300},  // wider
    {400, 301, 400, 301},  // taller
    {360, 260, 400, 300},  // 40 narrower and lower: kept
    {359, 300, 359, 300},  // 41 narrower
    {400, 259, 400, 259},  // 41 lower
    {370, 320, 370, 320},  // taller though narrower: exactly the box
    {0, 0, 0, 0},
};

TEST(PaintBox32, ResizeRule) {
    for (const ResizeCase& c : kResizeCases) {
        PaintBox32 box;
        box.SetSize(400, 300);
        box.Buffer().Clear(0xABCDEF01);
        box.SetSize(c.box_width, c.box_height);
        const Bitmap32& buffer = box.Buffer();
        EXPECT_EQ(buffer.Width(), c.buffer_width) << c.box_width << " x " << c.box_height;
        EXPECT_EQ(buffer.Height(), c.buffer_height) << c.box_width << " x " << c.box_height;
        if (buffer.Empty()) continue;
        // A resized buffer holds no frame; a kept one keeps its pixels.
        const bool resized = c.buffer_width != 400 || c.buffer_height != 300;
        EXPECT_EQ(buffer.Pixel(0, 0), resized ? 0u : 0xABCDEF01u);
    }
}

TEST(PaintBox32, KeptBufferShrinksWhenFurtherSteps) {
    PaintBox32 box;
    box.SetSize(440, 340);
    box.SetSize(420, 320);  // 20 smaller: kept
    box.SetSize(399, 320);  // 41 narrower than the buffer it kept
    EXPECT_EQ(box.Buffer().Width(), 399);
    EXPECT_EQ(box.Buffer().Height(), 320);
}

TEST(PaintBox32, PaintCopiesTheBoxRegionPixelForPixel) {
    PaintBox32 box;
    box.SetSize(30, 20);
    box.SetSize(25, 12);  // the buffer stays 30 x 20
    Bitmap32& buffer = box.Buffer();
    for (int y = 0; y < buffer.Height(); ++y) {
        for (int x = 0; x < buffer.Width(); ++x)
            buffer.SetPixel(x, y, static_cast<Color32>(y << 16 | x));
    }
    constexpr int kPitch = 32;
    constexpr Color32 kUntouched = 0xDEADBEEF;
    std::vector<Color32> screen(kPitch * 14, kUntouched);
    box.Paint(screen.data(), kPitch);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < kPitch; ++x) {
            const Color32 expected =
                x < 25 && y < 12 ? static_cast<Color32>(y << 16 | x) : kUntouched;
            ASSERT_EQ(screen[y * kPitch + x], expected) << x << ", " << y;
        }
    }
    // The copy released the lock it took.
    EXPECT_TRUE(buffer.TryLock());
    buffer.Unlock();
}

TEST(PaintBox32, InvalidateOnlyAsksForARepaint) {
    PaintBox32 box;
    box.SetSize(2, 2);
    box.Buffer().Clear(5);
    int requests = 0;
    box.set_on_invalidate([&] { ++requests; });
    box.Invalidate();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(box.Buffer().Pixel(1, 1), 5u);
}

}  // namespace
}  // namespace vantrel::paint
