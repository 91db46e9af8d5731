// The image list of the screen: seven opaque 32-bit images, built once at start-up into ready
// pixel arrays and only read afterwards (so any thread may read them). The caller owns the
// list it gets.
#pragma once

#include "assets/images/image_layout.h"
#include "platform/paint/bitmap32_list.h"

namespace vantrel::assets {

// The seven images in index order, each with its drawing settings (the scroller font blends,
// with OuterColor opaque black and the linear stretch filter; the others keep the defaults).
paint::Bitmap32List CreateImageList();

}  // namespace vantrel::assets
