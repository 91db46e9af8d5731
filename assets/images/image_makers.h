// The makers of the seven images, one per image, and the palettes of the two drawn ones.
// Each returns a new opaque bitmap with default settings; CreateImageList applies the stored
// settings. Plain functions, safe from any thread.
#pragma once

#include <array>

#include "assets/images/image_layout.h"
#include "platform/paint/bitmap32.h"

namespace vantrel::assets {

// Images made from their rules.
paint::Bitmap32 MakeBackgroundPicture();  // image 1
paint::Bitmap32 MakeLowerStrip();         // image 3
paint::Bitmap32 MakeUpperStrip();         // image 4: image 3 mirrored left to right
paint::Bitmap32 MakeHighlightLine();      // image 5
paint::Bitmap32 MakeBottomBanner();       // image 6

// The grey of the rows that frame the screen in both banners.
inline constexpr paint::Color32 kBannerGrey = paint::OpaqueColor(0x444444);

// Image 0: black, the logo in rows 6-50 within columns 33-369, and the grey, hue and grey
// rows 54-56 (the hue row is image 6's row 1 mirrored).
paint::Bitmap32 MakeTopBanner();

// The logo's 15 colours: 13 shades of blue from #001030 to #90C0F0, then #C0E0F0 and #F0F0F0.
inline constexpr int kLogoShades = 13;
extern const std::array<paint::Color32, 15> kLogoPalette;

// Image 2: the glyph cells of image_layout.h on opaque black, ink only in rows 0-22 and columns
// 1-30 of a cell, in the six greys.
paint::Bitmap32 MakeScrollerFontImage();
extern const std::array<paint::Color32, 6> kScrollerGreys;  // darkest first

}  // namespace vantrel::assets
