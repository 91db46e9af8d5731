// The seven images, made once for all the benchmarks of one run.
#pragma once

#include "assets/images/image_list.h"

namespace vantrel::bench {

inline const paint::Bitmap32List& Images() {
    static const paint::Bitmap32List images = assets::CreateImageList();
    return images;
}

}  // namespace vantrel::bench
