/*
 * Converts a 32-bit bitmap into palette indices in one pass over its pixels, giving each new
 * colour the next palette slot in order of first appearance and giving up as soon as more colours
 * appear than the palette holds.
 */
#include "platform/paint/indexed_bitmap.h"

#include <unordered_map>

namespace vantrel::paint {

std::optional<IndexedBitmap> IndexedBitmap::From(const Bitmap32& bitmap) {
    if (bitmap.Empty()) return std::nullopt;
    IndexedBitmap out;
    out.width_ = bitmap.Width();
    out.height_ = bitmap.Height();
    const std::size_t count = static_cast<std::size_t>(out.width_) * out.height_;
    out.indices_.assign(count + kIndexPadding, 0);

    std::unordered_map<Color32, std::uint8_t> index_of;
    const Color32* pixels = bitmap.Bits();
    // Neighbours mostly share a colour: the map is asked only where the colour changes.
    Color32 last = pixels[0];
    std::uint8_t last_index = 0;
    out.palette_[0] = last;
    index_of.emplace(last, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const Color32 pixel = pixels[i];
        if (pixel != last) {
            // The new slot is the map's size before this insertion, so colours are numbered 0, 1,
            // 2 and so on in order of first appearance.
            auto [found, added] =
                index_of.emplace(pixel, static_cast<std::uint8_t>(index_of.size()));
            if (added) {
                if (index_of.size() > kMaxColours) return std::nullopt;
                out.palette_[found->second] = pixel;
            }
            last = pixel;
            last_index = found->second;
        }
        out.indices_[i] = last_index;
    }
    out.colours_ = static_cast<int>(index_of.size());
    return out;
}

}  // namespace vantrel::paint
