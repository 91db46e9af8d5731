// PaintBox32: the window area that shows a Bitmap32 back buffer. It owns the buffer, keeps it
// sized to the box by the 40-pixel resize rule, and on repaint copies the box's top-left
// region of the buffer into the destination pixels the window layer gives. Used from the one
// thread that draws and repaints; the copy holds the buffer's lock.
#pragma once

#include <functional>

#include "platform/paint/bitmap32.h"
#include "platform/paint/nearest_scaler.h"

namespace vantrel::paint {

class PaintBox32 {
  public:
    // How far the buffer may be larger than the box, in each direction, before it shrinks.
    static constexpr int kShrinkSlack = 40;

    PaintBox32() = default;

    // Sets the box's size in pixels and applies the resize rule to the buffer.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    Bitmap32& Buffer() { return buffer_; }
    const Bitmap32& Buffer() const { return buffer_; }

    // The resize rule: the buffer is resized when the box is wider or taller than it, or more
    // than kShrinkSlack pixels narrower or lower; it then takes exactly the box's size and
    // holds no frame (every pixel 0). Otherwise it keeps its size and pixels.
    void ApplyResizeRule();

    // Asks for a repaint of the whole box through the handler the window layer installed;
    // draws nothing itself.
    void Invalidate() {
        if (on_invalidate_) on_invalidate_();
    }
    void set_on_invalidate(std::function<void()> handler) { on_invalidate_ = std::move(handler); }

    // The repaint: applies the resize rule, takes the buffer's lock, copies the buffer's
    // Width() x Height() region at (0, 0) row by row into dest (dest_pitch pixels from one
    // row to the next), and releases the lock. The background is never erased first.
    void Paint(Color32* dest, int dest_pitch);
    // The same repaint into a target of another size: the box's region enlarged by `scaler`.
    void PaintScaled(const TargetView& target, NearestScaler& scaler);

  private:
    int width_ = 0;
    int height_ = 0;
    Bitmap32 buffer_;
    std::function<void()> on_invalidate_;
};

}  // namespace vantrel::paint
