/*
 * Keeps the box's back buffer at least as large as the box, and copies or scales the box's
 * top-left region of it out while holding the buffer's lock.
 */
#include "platform/paint/paint_box32.h"

#include <algorithm>
#include <cstring>

namespace vantrel::paint {

void PaintBox32::SetSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    ApplyResizeRule();
}

void PaintBox32::ApplyResizeRule() {
    const int w = buffer_.Width();
    const int h = buffer_.Height();
    const bool grow = width_ > w || height_ > h;
    // Example: an 800-pixel-wide buffer survives a box 760 wide (slack 40) but is resized for a
    // box 759 wide.
    const bool shrink = w - width_ > kShrinkSlack || h - height_ > kShrinkSlack;
    if (grow || shrink) buffer_.SetSize(width_, height_);
}

void PaintBox32::Paint(Color32* dest, int dest_pitch) {
    ApplyResizeRule();
    buffer_.Lock();
    const auto row_bytes = static_cast<std::size_t>(width_) * sizeof(Color32);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(dest + static_cast<std::ptrdiff_t>(y) * dest_pitch, buffer_.ScanLine(y),
                    row_bytes);
    }
    buffer_.Unlock();
}

void PaintBox32::PaintScaled(const TargetView& target, NearestScaler& scaler) {
    ApplyResizeRule();
    buffer_.Lock();
    // The pitch is the buffer's own width, which may exceed the box's width by up to the slack.
    scaler.Scale({buffer_.ScanLine(0), width_, height_, buffer_.Width()}, target);
    buffer_.Unlock();
}

}  // namespace vantrel::paint
