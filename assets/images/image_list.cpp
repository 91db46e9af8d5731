/*
 * Builds the screen's seven images by calling each maker in turn and adding the result to a new
 * list; only the scroller font is given drawing settings of its own before it is added.
 */
#include "assets/images/image_list.h"

#include "assets/images/image_makers.h"

namespace vantrel::assets {

paint::Bitmap32List CreateImageList() {
    paint::Bitmap32List list;
    // The Add calls run in ImageIndex order, kTopBanner first and kBottomBanner last, so a new
    // image must be added at the place its index names.
    list.Add(MakeTopBanner());
    list.Add(MakeBackgroundPicture());

    paint::Bitmap32 font = MakeScrollerFontImage();
    font.set_draw_mode(paint::DrawMode::Blend);
    font.set_outer_color(paint::kOpaqueBlack);
    font.set_stretch_filter(paint::StretchFilter::Linear);
    list.Add(std::move(font));

    list.Add(MakeLowerStrip());
    list.Add(MakeUpperStrip());
    list.Add(MakeHighlightLine());
    list.Add(MakeBottomBanner());
    return list;
}

}  // namespace vantrel::assets
