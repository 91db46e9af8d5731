// The image list of the screen: seven opaque 32-bit images, built once at start-up into ready
// pixel arrays and only read afterwards (so any thread may read them). The caller owns the
// list it gets.
#pragma once

#include "platform/paint/bitmap32_list.h"

namespace vantrel::assets {

enum ImageIndex : int {
    kTopBanner = 0,          // 400 x 57, drawn at (0, 0)
    kBackgroundPicture = 1,  // 641 x 439 checkerboard, turned and zoomed
    kScrollerFont = 2,       // 320 x 120: 5 rows of 10 glyph cells of 32 x 24
    kLowerStrip = 3,         // 724 x 4 colour strip under each glyph column
    kUpperStrip = 4,         // 724 x 4 colour strip over each glyph column
    kHighlightLine = 5,      // 215 x 1 menu highlight
    kBottomBanner = 6,       // 400 x 16, drawn at (0, 284)
    kImageCount = 7,
};

// The seven images in index order, each with its drawing settings (the scroller font blends,
// with OuterColor opaque black and the linear stretch filter; the others keep the defaults).
paint::Bitmap32List CreateImageList();

}  // namespace vantrel::assets
