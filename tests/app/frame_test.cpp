#include <gtest/gtest.h>

#include "app/headless_form.h"
#include "assets/images/image_layout.h"

namespace vantrel::app {
namespace {

// Draws frames 0 ... last with AppIdle and returns the form.
std::unique_ptr<HeadlessForm> FrameAfter(int last, int selected_track = 1) {
    auto headless = std::make_unique<HeadlessForm>();
    headless->CreateForm();
    headless->SelectTrack(selected_track);
    for (int frame = 0; frame <= last; ++frame) {
        bool done = true;
        headless->form->AppIdle(done);
        EXPECT_FALSE(done);
    }
    return headless;
}

// Whether the scroller's column X covered `row` in the frame just drawn (its columns reach
// from four rows above the glyph to three below it).
bool ScrollerCovers(const TMainForm& form, int x, int row) {
    const int top = 70 + form.Wave()[x];
    return row >= top - 4 && row <= top + 26;
}

TEST(FrameTest, HighlightLinesFrameTheSelectedLine) {
    struct Case {
        int track;
        int upper_row;
        int lower_row;
    };
    for (auto [track, upper, lower] : {Case{1, 91, 103}, Case{7, 169, 181}, Case{14, 260, 272}}) {
        SCOPED_TRACE(track);
        auto headless = FrameAfter(0, track);
        const TMainForm& form = *headless->form;
        const paint::Bitmap32& buffer = form.BackBuffer();
        const paint::Bitmap32& line = form.Image(assets::kHighlightLine);
        int compared = 0;
        for (int x = 100; x < 315; ++x) {
            for (int row : {upper, lower}) {
                if (ScrollerCovers(form, x, row)) continue;
                // The lower line is drawn after the text, so it covers text and shadow too.
                ASSERT_EQ(buffer.Pixel(x, row), line.Pixel(x - 100, 0)) << x << "," << row;
                ++compared;
            }
        }
        EXPECT_GT(compared, 200);
        // Exactly one line is highlighted: the rows around other lines hold no highlight.
        for (int other = 1; other <= music::kTrackCount; ++other) {
            if (other == track) continue;
            const int row = 80 + 13 * other + 10;
            int matching = 0;
            for (int x = 100; x < 315; ++x)
                matching += buffer.Pixel(x, row) == line.Pixel(x - 100, 0);
            EXPECT_LT(matching, 100) << other;
        }
    }
}

TEST(FrameTest, BannersCoverTheirRowsOverTheFullWidth) {
    for (int frame : {0, 37, 500}) {
        auto headless = FrameAfter(frame);
        const TMainForm& form = *headless->form;
        const paint::Bitmap32& buffer = form.BackBuffer();
        const paint::Bitmap32& top = form.Image(assets::kTopBanner);
        const paint::Bitmap32& bottom = form.Image(assets::kBottomBanner);
        for (int y = 0; y <= 56; ++y) {
            for (int x = 0; x < 400; ++x) ASSERT_EQ(buffer.Pixel(x, y), top.Pixel(x, y));
        }
        for (int y = 284; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) ASSERT_EQ(buffer.Pixel(x, y), bottom.Pixel(x, y - 284));
        }
    }
}

TEST(FrameTest, PixelsNoLayerSetsStayClear) {
    // At 36 degrees (frame 24) the turned picture leaves the top-left corner uncovered; below
    // the banner and left of the menu nothing else draws there.
    auto headless = FrameAfter(24);
    const paint::Bitmap32& buffer = headless->form->BackBuffer();
    EXPECT_EQ(buffer.Pixel(0, 57), 0u);
    EXPECT_EQ(buffer.Pixel(0, 60), 0u);
    EXPECT_EQ(buffer.Pixel(3, 58), 0u);
    // Every other pixel of the frame was set by some layer and so is opaque.
    int clear = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const paint::Color32 pixel = buffer.Pixel(x, y);
            if (pixel == 0) {
                ++clear;
            } else {
                ASSERT_EQ(pixel >> 24, 255u) << x << "," << y;
            }
        }
    }
    EXPECT_LT(clear, 3700);
}

TEST(FrameTest, EveryFrameRedrawsEveryPixelItShows) {
    // The same frames drawn in step, one over the frame before and one over a buffer filled
    // with a pattern that no layer draws: a pixel the frame leaves as it was would differ.
    // Frame 24 leaves the top-left corner to the clear.
    HeadlessForm plain;
    HeadlessForm over_pattern;
    plain.CreateForm();
    over_pattern.CreateForm();
    for (int frame = 0; frame <= 130; ++frame) {
        // The form's own buffer, scribbled over between frames as a stale buffer would be.
        auto& patterned = const_cast<paint::Bitmap32&>(over_pattern.form->BackBuffer());
        for (int y = 0; y < patterned.Height(); ++y) {
            for (int x = 0; x < patterned.Width(); ++x)
                patterned.SetPixel(x, y, 0x00C0FFEEu ^ static_cast<paint::Color32>(x * 3 + y));
        }
        bool done = true;
        plain.form->AppIdle(done);
        over_pattern.form->AppIdle(done);
        if (frame % 10 != 0 && frame != 24) continue;
        const paint::Bitmap32& expected = plain.form->BackBuffer();
        ASSERT_EQ(std::vector<paint::Color32>(expected.Bits(), expected.Bits() + 400 * 300),
                  std::vector<paint::Color32>(patterned.Bits(), patterned.Bits() + 400 * 300))
            << "frame " << frame;
    }
}

TEST(FrameTest, AnimationsAdvanceOncePerFrame) {
    auto headless = FrameAfter(0);
    const AnimationView after = headless->form->Animation();
    EXPECT_EQ(after.angle, 1.5f);
    EXPECT_EQ(after.scroll_x, -1);
    EXPECT_EQ(after.wave_phase1, 2);
    EXPECT_EQ(after.wave_phase2, 4);
    EXPECT_EQ(headless->application.RunOnePass(), true);  // the repaint follows the frame
    EXPECT_EQ(headless->backend.PresentCount, 1);
}

TEST(FrameTest, SkippedFramesLeadToTheSameFrame) {
    for (int last : {1, 41, 42, 700, 1500}) {
        SCOPED_TRACE(last);
        auto drawn = FrameAfter(last, 3);
        HeadlessForm skipped;
        skipped.CreateForm();
        skipped.SelectTrack(3);
        for (int frame = 0; frame < last; ++frame) skipped.form->SkipFrame();
        bool done = true;
        skipped.form->AppIdle(done);
        const TMainForm& a = *drawn->form;
        const TMainForm& b = *skipped.form;
        EXPECT_EQ(a.Animation(), b.Animation());
        const paint::Bitmap32& pa = a.BackBuffer();
        const paint::Bitmap32& pb = b.BackBuffer();
        ASSERT_EQ(std::vector<paint::Color32>(pa.Bits(), pa.Bits() + 400 * 300),
                  std::vector<paint::Color32>(pb.Bits(), pb.Bits() + 400 * 300));
    }
}

}  // namespace
}  // namespace vantrel::app
