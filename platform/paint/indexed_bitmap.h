// IndexedBitmap: a read-only copy of a bitmap of at most 256 colours, one byte per pixel
// indexing a palette. It is the same picture in a quarter of the bytes, so drawing it through a
// transformation, which fetches its rows in no order a prefetcher can follow, loads a quarter
// of the cache lines from memory. Made once from a Bitmap32; plain value, safe to read from
// several threads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/paint/bitmap32.h"

namespace vantrel::paint {

class IndexedBitmap {
  public:
    static constexpr int kMaxColours = 256;

    // The copy of `bitmap`; nullopt when it has more than kMaxColours colours or no pixels.
    static std::optional<IndexedBitmap> From(const Bitmap32& bitmap);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Width() x Height() indices, rows top first, followed by kIndexPadding bytes of 0 so that
    // a four-byte load at any pixel stays inside the buffer.
    const std::uint8_t* Indices() const { return indices_.data(); }
    // kMaxColours entries; those past the bitmap's colours are 0.
    const Color32* Palette() const { return palette_.data(); }
    // How many of the palette's entries the pixels use, 1 to kMaxColours.
    int Colours() const { return colours_; }
    // Unchecked: (x, y) must lie inside the bitmap.
    Color32 Pixel(int x, int y) const {
        return palette_[indices_[static_cast<std::size_t>(y) * width_ + x]];
    }

    static constexpr int kIndexPadding = 3;

  private:
    IndexedBitmap() = default;

    int width_ = 0;
    int height_ = 0;
    int colours_ = 0;
    std::vector<std::uint8_t> indices_;
    std::array<Color32, kMaxColours> palette_{};
};

}  // namespace vantrel::paint
