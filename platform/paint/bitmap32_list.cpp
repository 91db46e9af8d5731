/*
 * Stores bitmaps in a vector and hands out references by index, and every lookup checks the index
 * against the current count before the vector is touched.
 */
#include "platform/paint/bitmap32_list.h"

#include <stdexcept>
#include <string>

namespace vantrel::paint {

namespace {

// Any index not in 0 .. count - 1 throws; with an empty list the message reads 0..-1.
void CheckIndex(int index, int count) {
    if (index < 0 || index >= count) {
        throw std::out_of_range("bitmap list index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(count - 1));
    }
}

}  // namespace

int Bitmap32List::Add(Bitmap32 bitmap) {
    bitmaps_.push_back(std::move(bitmap));
    return Count() - 1;
}

Bitmap32& Bitmap32List::Bitmap(int index) {
    CheckIndex(index, Count());
    return bitmaps_[static_cast<std::size_t>(index)];
}

const Bitmap32& Bitmap32List::Bitmap(int index) const {
    CheckIndex(index, Count());
    return bitmaps_[static_cast<std::size_t>(index)];
}

}  // namespace vantrel::paint
