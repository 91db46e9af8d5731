// Where each image sits in the image list, and how the scroller font image is divided into
// glyph cells. The image makers, the scroller and the frame all read these; nothing else
// restates them. Plain constants, usable from any thread.
#pragma once

#include <array>
#include <string_view>

namespace vantrel::assets {

enum ImageIndex : int {
    kTopBanner = 0,          // 400 x 57, drawn at (0, 0)
    kBackgroundPicture = 1,  // 641 x 439 checkerboard, turned and zoomed
    kScrollerFont = 2,       // 320 x 120: 5 rows of 10 glyph cells
    kLowerStrip = 3,         // 724 x 4 colour strip under each glyph column
    kUpperStrip = 4,         // 724 x 4 colour strip over each glyph column
    kHighlightLine = 5,      // 215 x 1 menu highlight
    kBottomBanner = 6,       // 400 x 16, drawn at (0, 284)
    kImageCount = 7,
};

// The scroller font's cells: the character at place p of row r has its cell's left edge at
// kScrollerCellWidth * p and its top at kScrollerCellHeight * r.
inline constexpr int kScrollerCellWidth = 32;
inline constexpr int kScrollerCellHeight = 24;
inline constexpr std::array<std::string_view, 5> kScrollerFontRows = {
    "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ!?:;", "0123456789", "\"(),-.+' *"};

}  // namespace vantrel::assets
