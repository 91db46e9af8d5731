// Bitmap32List: an ordered list of bitmaps addressed by index 0 .. Count() - 1. The list owns
// its bitmaps; references to them stay valid while the list lives and is not added to.
// Read-only use from several threads is safe.
#pragma once

#include <vector>

#include "platform/paint/bitmap32.h"

namespace vantrel::paint {

class Bitmap32List {
  public:
    // Appends a bitmap and returns its index.
    int Add(Bitmap32 bitmap);
    int Count() const { return static_cast<int>(bitmaps_.size()); }
    // An index outside 0 .. Count() - 1 throws std::out_of_range.
    Bitmap32& Bitmap(int index);
    const Bitmap32& Bitmap(int index) const;

  private:
    std::vector<Bitmap32> bitmaps_;
};

}  // namespace vantrel::paint
