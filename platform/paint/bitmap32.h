// Bitmap32: a rectangle of 32-bit pixels (Color32, rows top first, Width() pixels a row) with
// the drawing operations the frame needs: clear, draw an image at a point, draw a rectangle of
// an image into a rectangle, and text output in a bitmap font. Coordinates are pixels; every
// drawing operation clips to the bitmap. One thread draws at a time; the re-entrant lock is
// for callers that share a bitmap. The bitmap owns its pixels; a font it uses is borrowed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/paint/bitmap_font.h"
#include "platform/paint/color32.h"
#include "platform/paint/rect.h"

namespace vantrel::paint {

// How a source pixel F meets the destination pixel B when this bitmap is drawn elsewhere.
enum class DrawMode {
    Opaque,  // F replaces B, all four bytes
    Blend,   // F is blended over B by its alpha (and the master alpha)
    Custom,  // the bitmap's combine callback decides
};

// Resampling for drawing at another size. Only the nearest-pixel mapping is computed; the
// other filters are kept as settings and draw with the nearest mapping too.
enum class StretchFilter { Nearest, Linear, Spline, Lanczos, Mitchell };

class Bitmap32 {
  public:
    // Called once per pixel in DrawMode::Custom: F is the source pixel, B the destination
    // pixel to change, master the source's master alpha.
    using CombineCallback = std::function<void(Color32 F, Color32& B, std::uint8_t master)>;

    Bitmap32();
    Bitmap32(int width, int height);  // every pixel 0
    ~Bitmap32();
    Bitmap32(Bitmap32&&) noexcept;
    Bitmap32& operator=(Bitmap32&&) noexcept;
    Bitmap32(const Bitmap32&) = delete;
    Bitmap32& operator=(const Bitmap32&) = delete;

    // A change of size leaves every pixel 0; the same size keeps the pixels. Negative sizes
    // count as 0.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    Rect BoundsRect() const { return {0, 0, width_, height_}; }

    Color32* Bits() { return pixels_.data(); }
    const Color32* Bits() const { return pixels_.data(); }
    Color32* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Color32* ScanLine(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    // Unchecked: (x, y) must lie inside the bitmap.
    Color32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, Color32 c) { ScanLine(y)[x] = c; }

    // The bitmap's exclusive-access lock, re-entrant for the thread that holds it: every Lock
    // (or successful TryLock) needs one Unlock on the same thread.
    void Lock();
    bool TryLock();
    void Unlock();

    // Bracket that suspends change notifications. Nothing observes a bitmap here, so it only
    // counts its depth.
    void BeginUpdate() { ++update_depth_; }
    void EndUpdate() {
        if (update_depth_ > 0) --update_depth_;
    }
    int UpdateDepth() const { return update_depth_; }

    // Every pixel of the whole bitmap := color.
    void Clear(Color32 color);
    // Every pixel inside rect (clipped to the bitmap) := color.
    void FillRect(const Rect& rect, Color32 color);

    // Draws all of src with its top-left pixel at (x, y), clipped, combined by src's settings.
    void Draw(int x, int y, const Bitmap32& src);
    // Draws src's rectangle src_rect into dst of this bitmap, combined by src's draw mode and,
    // when the sizes differ, stretched with the nearest-pixel mapping. Nothing is drawn when
    // either bitmap, either rectangle or the clipped destination is empty, or when src_rect
    // does not lie inside src. Clipping never changes which source pixel a destination pixel
    // takes.
    void Draw(const Rect& dst, const Rect& src_rect, const Bitmap32& src);
    // The same pixels as Draw for rectangles one pixel wide (the scroller draws 1,350 such
    // columns a frame), walked down the column at a fraction of the rectangle draw's cost.
    // Wider rectangles are handed to Draw.
    void DrawColumn(const Rect& dst, const Rect& src_rect, const Bitmap32& src);

    // Text output: glyphs of the current font in the current font colour with the top-left of
    // the first character cell at (x, y); only ink pixels are written, clipped. No font set
    // means nothing is drawn.
    void SetFont(const BitmapFont& font, Color32 color) {
        font_ = &font;
        font_color_ = color;
    }
    void SetFontColor(Color32 color) { font_color_ = color; }
    const BitmapFont* Font() const { return font_; }
    Color32 FontColor() const { return font_color_; }
    void TextOut(int x, int y, std::string_view text);

    // Settings that apply when this bitmap is the source of a draw.
    DrawMode draw_mode() const { return draw_mode_; }
    void set_draw_mode(DrawMode mode) { draw_mode_ = mode; }
    std::uint8_t master_alpha() const { return master_alpha_; }
    void set_master_alpha(std::uint8_t alpha) { master_alpha_ = alpha; }
    // The colour taken outside the image when it is sampled through a filtering transformation.
    Color32 outer_color() const { return outer_color_; }
    void set_outer_color(Color32 color) { outer_color_ = color; }
    StretchFilter stretch_filter() const { return stretch_filter_; }
    void set_stretch_filter(StretchFilter filter) { stretch_filter_ = filter; }
    const CombineCallback& on_pixel_combine() const { return on_pixel_combine_; }
    void set_on_pixel_combine(CombineCallback callback) { on_pixel_combine_ = std::move(callback); }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Color32> pixels_;
    std::unique_ptr<std::recursive_mutex> lock_;
    int update_depth_ = 0;

    const BitmapFont* font_ = nullptr;
    Color32 font_color_ = 0;

    DrawMode draw_mode_ = DrawMode::Opaque;
    std::uint8_t master_alpha_ = 255;
    Color32 outer_color_ = 0;
    StretchFilter stretch_filter_ = StretchFilter::Nearest;
    CombineCallback on_pixel_combine_;
};

// The blend of F over B with source alpha fa (0 .. 255): fa 0 keeps B, 255 gives F, otherwise
// each byte becomes (fa * F + (256 - fa) * B + 128) div 256.
// Two bytes are worked at once in 16-bit lanes: fa * F + (256 - fa) * B + 128 is at most
// 256 * 255 + 128, so no lane spills into the next.
constexpr Color32 BlendPixel(Color32 F, Color32 B, std::uint32_t fa) {
    if (fa == 0) return B;
    if (fa >= 255) return F;
    const std::uint32_t fb = 256 - fa;
    const std::uint32_t rb = ((F & 0x00FF00FFu) * fa + (B & 0x00FF00FFu) * fb + 0x00800080u) >> 8;
    const std::uint32_t ag =
        ((F >> 8 & 0x00FF00FFu) * fa + (B >> 8 & 0x00FF00FFu) * fb + 0x00800080u);
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

}  // namespace vantrel::paint
