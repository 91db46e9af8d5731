#include "platform/paint/bitmap32.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vantrel::paint {

namespace {

// Nearest-pixel mapping of one axis: destination offset k (0 .. m - 1) takes source offset
// N(k * f), f = (n - 1) / (m - 1) rounded to single precision, N rounding to the nearest
// integer with ties to even. The product is formed in double, where it is exact for every
// bitmap size, so only f carries the single-precision rounding.
class AxisMap {
  public:
    AxisMap(int n, int m)
        : single_(m == 1 ? (n - 1) / 2 : -1),
          f_(m > 1 ? static_cast<float>(n - 1) / static_cast<float>(m - 1) : 0.0f) {}

    int operator()(int k) const {
        if (single_ >= 0) return single_;
        const double v = static_cast<double>(k) * static_cast<double>(f_);
        auto n = static_cast<long long>(v);  // v >= 0: truncation is the floor
        const double rest = v - static_cast<double>(n);
        if (rest > 0.5 || (rest == 0.5 && (n & 1) != 0)) ++n;
        return static_cast<int>(n);
    }

  private:
    int single_;
    float f_;
};

// Effective source alpha of a blend: the master alpha scales the pixel's own; 255 leaves it
// as it is.
inline std::uint32_t BlendAlpha(Color32 F, std::uint32_t master) {
    const std::uint32_t fa = AlphaOf(F);
    return master == 255 ? fa : (fa * master + 127) / 255;
}

// Combines a block of rows of `count` pixels each; the draw mode is looked at once.
template <typename DstRow, typename SrcRow>
void CombineRows(int rows, int count, DstRow dst_row, SrcRow src_row, const Bitmap32& source) {
    switch (source.draw_mode()) {
        case DrawMode::Opaque:
            for (int r = 0; r < rows; ++r) {
                std::memcpy(dst_row(r), src_row(r),
                            static_cast<std::size_t>(count) * sizeof(Color32));
            }
            break;
        case DrawMode::Blend: {
            const std::uint32_t master = source.master_alpha();
            for (int r = 0; r < rows; ++r) {
                Color32* dst = dst_row(r);
                const Color32* src = src_row(r);
                for (int i = 0; i < count; ++i) {
                    dst[i] = BlendPixel(src[i], dst[i], BlendAlpha(src[i], master));
                }
            }
            break;
        }
        case DrawMode::Custom:
            if (const auto& combine = source.on_pixel_combine()) {
                for (int r = 0; r < rows; ++r) {
                    Color32* dst = dst_row(r);
                    const Color32* src = src_row(r);
                    for (int i = 0; i < count; ++i) combine(src[i], dst[i], source.master_alpha());
                }
            }
            break;
    }
}

inline void CombinePixel(Color32& dst, Color32 src, const Bitmap32& source) {
    switch (source.draw_mode()) {
        case DrawMode::Opaque:
            dst = src;
            break;
        case DrawMode::Blend:
            dst = BlendPixel(src, dst, BlendAlpha(src, source.master_alpha()));
            break;
        case DrawMode::Custom:
            if (const auto& combine = source.on_pixel_combine()) {
                combine(src, dst, source.master_alpha());
            }
            break;
    }
}

// Combines the column of `rows` target pixels from `out` down, a row of `stride` pixels apart,
// with source_pixel(r) for row r. Copies and blends by the pixel's own alpha, the scroller's
// cases, are worked inline; anything else goes through CombinePixel.
template <typename SourcePixel>
void CombineColumn(Color32* out, std::ptrdiff_t stride, int rows, SourcePixel source_pixel,
                   const Bitmap32& source) {
    if (source.draw_mode() == DrawMode::Opaque) {
        for (int r = 0; r < rows; ++r) out[r * stride] = source_pixel(r);
    } else if (source.draw_mode() == DrawMode::Blend && source.master_alpha() == 255) {
        for (int r = 0; r < rows; ++r) {
            // An opaque pixel, every pixel of the scroller's font, needs no read of the target.
            const Color32 F = source_pixel(r);
            Color32& B = out[r * stride];
            if (AlphaOf(F) == 255) {
                B = F;
            } else {
                B = BlendPixel(F, B, AlphaOf(F));
            }
        }
    } else {
        for (int r = 0; r < rows; ++r) CombinePixel(out[r * stride], source_pixel(r), source);
    }
}

bool InsideBitmap(const Rect& rect, const Bitmap32& bitmap) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= bitmap.Width() &&
           rect.bottom <= bitmap.Height();
}

}  // namespace

Bitmap32::Bitmap32() : lock_(std::make_unique<std::recursive_mutex>()) {}

Bitmap32::Bitmap32(int width, int height) : Bitmap32() {
    SetSize(width, height);
}

Bitmap32::~Bitmap32() = default;
Bitmap32::Bitmap32(Bitmap32&&) noexcept = default;
Bitmap32& Bitmap32::operator=(Bitmap32&&) noexcept = default;

void Bitmap32::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

void Bitmap32::Lock() {
    lock_->lock();
}
bool Bitmap32::TryLock() {
    return lock_->try_lock();
}
void Bitmap32::Unlock() {
    lock_->unlock();
}

void Bitmap32::Clear(Color32 color) {
    FillRect(BoundsRect(), color);
}

void Bitmap32::FillRect(const Rect& rect, Color32 color) {
    const Rect fill = Intersect(rect, BoundsRect());
    if (fill.Empty()) return;
    // Rows as wide as the bitmap are one block.
    const bool whole_rows = fill.Width() == width_;
    const int blocks = whole_rows ? 1 : fill.Height();
    const auto count = static_cast<std::size_t>(fill.Width()) * (whole_rows ? fill.Height() : 1);
    // A colour of four equal bytes (black, the frame's clear) is a plain memset, which beats
    // the 32-bit fill that the compiler leaves unvectorised at -O2.
    const auto byte = static_cast<unsigned char>(color);
    const bool bytewise = color == byte * 0x01010101u;
    for (int block = 0; block < blocks; ++block) {
        Color32* first = ScanLine(fill.top + block) + fill.left;
        if (bytewise) {
            std::memset(first, byte, count * sizeof(Color32));
        } else {
            std::fill(first, first + count, color);
        }
    }
}

void Bitmap32::Draw(int x, int y, const Bitmap32& src) {
    Draw(Rect{x, y, x + src.width_, y + src.height_}, src.BoundsRect(), src);
}

void Bitmap32::Draw(const Rect& dst, const Rect& src_rect, const Bitmap32& src) {
    if (Empty() || src.Empty() || dst.Empty() || src_rect.Empty()) return;
    if (!InsideBitmap(src_rect, src)) return;
    const Rect clip = Intersect(dst, BoundsRect());
    if (clip.Empty()) return;

    const int count = clip.Width();
    if (src_rect.Width() == dst.Width() && src_rect.Height() == dst.Height()) {
        const int sx = src_rect.left + (clip.left - dst.left);
        const int sy = src_rect.top + (clip.top - dst.top);
        CombineRows(
            clip.Height(), count, [&](int r) { return ScanLine(clip.top + r) + clip.left; },
            [&](int r) { return src.ScanLine(sy + r) + sx; }, src);
        return;
    }

    const AxisMap map_y(src_rect.Height(), dst.Height());
    if (src_rect.Width() == dst.Width()) {
        // Stretched only vertically: whole rows, mapped.
        const int sx = src_rect.left + (clip.left - dst.left);
        CombineRows(
            clip.Height(), count, [&](int r) { return ScanLine(clip.top + r) + clip.left; },
            [&](int r) { return src.ScanLine(src_rect.top + map_y(clip.top + r - dst.top)) + sx; },
            src);
        return;
    }
    const AxisMap map_x(src_rect.Width(), dst.Width());
    for (int y = clip.top; y < clip.bottom; ++y) {
        const Color32* src_row = src.ScanLine(src_rect.top + map_y(y - dst.top)) + src_rect.left;
        Color32* dst_row = ScanLine(y);
        for (int x = clip.left; x < clip.right; ++x) {
            CombinePixel(dst_row[x], src_row[map_x(x - dst.left)], src);
        }
    }
}

void Bitmap32::DrawColumn(const Rect& dst, const Rect& src_rect, const Bitmap32& src) {
    if (dst.Width() != 1 || src_rect.Width() != 1) {
        Draw(dst, src_rect, src);
        return;
    }
    if (Empty() || src.Empty() || dst.Empty() || src_rect.Empty()) return;
    if (!InsideBitmap(src_rect, src)) return;
    if (dst.left < 0 || dst.left >= width_) return;
    const int top = std::max(dst.top, 0);
    const int bottom = std::min(dst.bottom, height_);
    if (top >= bottom) return;

    Color32* const out = ScanLine(top) + dst.left;
    const std::ptrdiff_t src_stride = src.width_;
    const int skipped = top - dst.top;  // rows clipped away above; they keep their mapping
    if (src_rect.Height() == dst.Height()) {
        const Color32* const in = src.ScanLine(src_rect.top + skipped) + src_rect.left;
        CombineColumn(
            out, width_, bottom - top, [in, src_stride](int r) { return in[r * src_stride]; }, src);
        return;
    }
    const Color32* const in = src.ScanLine(src_rect.top) + src_rect.left;
    const AxisMap map_y(src_rect.Height(), dst.Height());
    CombineColumn(
        out, width_, bottom - top,
        [in, src_stride, map_y, skipped](int r) { return in[map_y(skipped + r) * src_stride]; },
        src);
}

void Bitmap32::TextOut(int x, int y, std::string_view text) {
    if (font_ == nullptr || Empty()) return;
    const int first_row = std::max(0, -y);
    const int end_row = std::min(font_->Height(), height_ - y);
    if (first_row >= end_row) return;

    for (char ch : text) {
        if (x >= width_) break;  // pens only move right
        const Glyph& glyph = font_->GlyphOf(ch);
        if (x + glyph.width > 0) {
            // Columns of the glyph that fall inside the bitmap, as a bit mask.
            const int lo = std::max(0, -x);
            const int hi = std::min<int>(glyph.width, width_ - x);
            const std::uint32_t keep = static_cast<std::uint32_t>(((std::uint64_t{1} << hi) - 1) &
                                                                  ~((std::uint64_t{1} << lo) - 1));
            for (int row = first_row; row < end_row; ++row) {
                std::uint32_t mask = font_->RowMask(glyph, row) & keep;
                Color32* line = ScanLine(y + row);
                while (mask != 0) {
                    line[x + std::countr_zero(mask)] = font_color_;
                    mask &= mask - 1;
                }
            }
        }
        x += glyph.advance;
    }
}

}  // namespace vantrel::paint
