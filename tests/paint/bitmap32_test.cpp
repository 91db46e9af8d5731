// The bitmap's size, settings and lock, and the bitmap list's indexing.
#include "platform/paint/bitmap32.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "platform/paint/bitmap32_list.h"
#include "tests/paint/picture.h"

namespace vantrel::paint {
namespace {

TEST(Bitmap32, NewAndResizedBitmapsHoldZeroAndTheSameSizeKeepsPixels) {
    Bitmap32 bitmap(3, 2);
    EXPECT_EQ(bitmap.Pixel(2, 1), 0u);
    bitmap.Clear(7);
    bitmap.SetSize(3, 2);
    EXPECT_EQ(bitmap.Pixel(2, 1), 7u);
    // Changing to 2 x 3 keeps the pixel count of 6, yet every pixel, (1, 2) among them, is zero
    // again, so only the same width and height keep pixels.
    bitmap.SetSize(2, 3);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.Pixel(1, 2), 0u);
}

TEST(Bitmap32, SettingsStartAtTheirDefaults) {
    const Bitmap32 bitmap(1, 1);
    EXPECT_EQ(bitmap.draw_mode(), DrawMode::Opaque);
    EXPECT_EQ(bitmap.master_alpha(), 255);
    EXPECT_EQ(bitmap.outer_color(), 0u);
    EXPECT_EQ(bitmap.stretch_filter(), StretchFilter::Nearest);
}

// Takes the lock on another thread, and releases it if taken, so the caller's hold count is
// unchanged; get() waits for the answer.
bool TryLockElsewhere(Bitmap32& bitmap) {
    return std::async(std::launch::async,
                      [&bitmap] {
                          const bool taken = bitmap.TryLock();
                          if (taken) bitmap.Unlock();
                          return taken;
                      })
        .get();
}

TEST(Bitmap32, LockIsReentrantAndExclusive) {
    Bitmap32 bitmap(1, 1);
    bitmap.Lock();
    bitmap.Lock();  // the holder may take it again
    // TryLock by the holder succeeds and adds a third hold, so three Unlocks are needed before
    // another thread gets it.
    EXPECT_TRUE(bitmap.TryLock());
    EXPECT_FALSE(TryLockElsewhere(bitmap));
    bitmap.Unlock();
    bitmap.Unlock();
    EXPECT_FALSE(TryLockElsewhere(bitmap));  // still held once
    bitmap.Unlock();
    EXPECT_TRUE(TryLockElsewhere(bitmap));
}

TEST(Bitmap32List, IndexesFromZeroAndRejectsOthers) {
    Bitmap32List list;
    list.Add(Bitmap32(1, 1));
    list.Add(Bitmap32(2, 1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Bitmap(1).Width(), 2);
    const Bitmap32List& read_only = list;
    EXPECT_EQ(read_only.Bitmap(0).Width(), 1);
    // With two bitmaps only 0 and 1 are valid: -1 and 2 lie just outside, 7 far beyond; both the
    // mutable and the const Bitmap must throw.
    for (int bad : {-1, 2, 7}) {
        EXPECT_THROW(list.Bitmap(bad), std::out_of_range) << bad;
        EXPECT_THROW(read_only.Bitmap(bad), std::out_of_range) << bad;
    }
}

}  // namespace
}  // namespace vantrel::paint
