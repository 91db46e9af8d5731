// The window's scale from what the desktop states: GDK_SCALE before Xft.dpi, only whole
// numbers, and shrunk until the enlarged frame fits the screen's usable area.
#include "platform/window/desktop_scale.h"

#include <gtest/gtest.h>

namespace vantrel::window {
namespace {

TEST(DesktopScale, ScaleFromDesktop) {
    struct Case {
        const char* gdk_scale;
        int xft_dpi;
        int scale;
    };
    const Case cases[] = {
        {"", 0, 1},
        {"", 96, 1},
        {"", 191, 1},
        {"", 192, 2},
        {"", 288, 2},
        {"2", 0, 2},
        {"3", 96, 3},
        {"1", 192, 1},
        {"12", 0, 8},
        {"0", 192, 2},
        {"-2", 0, 1},
        {"1.5", 192, 2},
        {"2x", 0, 1},
        {" 2", 0, 1},
        {"abc", 96, 1},
        // Beyond any integer is as far beyond the largest scale as a large number is.
        {"1000000", 0, 8},
        {"99999999999999", 0, 8},
        {"99999999999999999999999", 96, 8},
        {"-99999999999999", 192, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleFromDesktop(c.gdk_scale, c.xft_dpi), c.scale)
            << "GDK_SCALE '" << c.gdk_scale << "', Xft.dpi " << c.xft_dpi;
    }
}

TEST(DesktopScale, ScaleFromMonitorDpi) {
    struct Case {
        int dpi, scale;
    };
    const Case cases[] = {
        {0, 1},   {72, 1},  {96, 1},  {120, 1}, {144, 1}, {191, 1},
        {192, 2}, {240, 2}, {288, 3}, {384, 4}, {768, 8}, {2000, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleFromMonitorDpi(c.dpi), c.scale) << c.dpi << " dpi";
    }
}

TEST(DesktopScale, ShrinkToFit) {
    struct Case {
        int scale, usable_width, usable_height, fitted;
    };
    const Case cases[] = {
        {2, 1024, 768, 2},                                         // 800 x 600 fits
        {3, 1024, 768, 2},                                         // 1200 x 900 does not
        {2, 1024, 560, 1},                                         // too low for 600 rows
        {2, 799, 768, 1},                                          // one column short
        {2, 800, 600, 2},                                          // exactly
        {8, 3840, 2160, 7}, {8, 3840, 2400, 8}, {1, 320, 200, 1},  // never below 1
        {4, 0, 0, 4},                                              // screen unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShrinkToFit(c.scale, 400, 300, c.usable_width, c.usable_height), c.fitted)
            << c.scale << " on " << c.usable_width << "x" << c.usable_height;
    }
}

}  // namespace
}  // namespace vantrel::window
