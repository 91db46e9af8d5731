/*
 * Enlarges a frame by nearest-pixel sampling into a centred rectangle of the target that keeps the
 * frame's aspect. Scale fits the rectangle and caches the frame column for each output column. It
 * paints black bars only when the target differs from the last one, then fills the fitted rows,
 * copying a row from the one above when both show the same frame row.
 */
#include "platform/paint/nearest_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vantrel::paint {

namespace {

constexpr Color32 kBarColour = 0xFF000000;

// The frame pixel under the centre of fitted pixel i: floor((i + 1/2) * frame / fitted), in
// integers so that whole scales repeat every pixel exactly.
int SourceOf(int i, int frame_size, int fitted_size) {
    // Example: frame 320, fitted 960 maps pixel 0 to 320 / 1920 = 0 and pixel 3 to 2240 / 1920 =
    // 1, so each frame pixel shows exactly three times; the 64-bit product keeps large sizes from
    // overflowing.
    return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * frame_size / (2 * fitted_size));
}

void FillRow(Color32* row, int from, int to) {
    std::fill(row + from, row + to, kBarColour);
}

}  // namespace

Rect FitCentred(int frame_width, int frame_height, int target_width, int target_height) {
    if (frame_width <= 0 || frame_height <= 0 || target_width <= 0 || target_height <= 0) return {};
    const int64_t wide = static_cast<int64_t>(target_width) * frame_height;
    const int64_t tall = static_cast<int64_t>(target_height) * frame_width;
    int width = target_width;
    int height = target_height;
    // Compares the two aspects by cross products. Example: frame 320x240 into 1920x1080 gives
    // 460800 > 345600, so width = 345600 / 240 = 1440, left = 240, and the result is {240, 0,
    // 1680, 1080}.
    if (wide > tall) {
        width = static_cast<int>(tall / frame_height);  // bars left and right
    } else if (wide < tall) {
        height = static_cast<int>(wide / frame_width);  // bars above and below
    }
    const int left = (target_width - width) / 2;
    const int top = (target_height - height) / 2;
    return {left, top, left + width, top + height};
}

void NearestScaler::PrepareColumns(int frame_width, int fitted_width) {
    // The cache is reused only when both the frame width and the fitted width match the last call.
    if (frame_width_ == frame_width && static_cast<int>(columns_.size()) == fitted_width) return;
    frame_width_ = frame_width;
    columns_.resize(static_cast<std::size_t>(fitted_width));
    for (int x = 0; x < fitted_width; ++x) columns_[x] = SourceOf(x, frame_width, fitted_width);
}

void NearestScaler::FillBars(const TargetView& target, const Rect& fitted) const {
    const auto row_of = [&](int y) {
        return target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    };
    for (int y = 0; y < target.height; ++y) {
        // Rows outside the fitted band are black across the whole width; rows inside get only
        // their two margins, leaving the fitted pixels to Scale.
        if (y < fitted.top || y >= fitted.bottom) {
            FillRow(row_of(y), 0, target.width);
        } else {
            FillRow(row_of(y), 0, fitted.left);
            FillRow(row_of(y), fitted.right, target.width);
        }
    }
}

void NearestScaler::Scale(const FrameView& frame, const TargetView& target) {
    const Rect fitted = FitCentred(frame.width, frame.height, target.width, target.height);
    PrepareColumns(frame.width, fitted.Width());
    const bool same_target = barred_.pixels == target.pixels && barred_.width == target.width &&
                             barred_.height == target.height && barred_.pitch == target.pitch;
    if (!same_target) {
        FillBars(target, fitted);
        barred_ = target;
    }
    const auto row_of = [&](int y) {
        return target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    };
    // -1 matches no frame row, so the first fitted row is always sampled and every copied row has
    // a written row above it.
    int previous_source = -1;
    for (int y = fitted.top; y < fitted.bottom; ++y) {
        Color32* row = row_of(y) + fitted.left;
        const int source = SourceOf(y - fitted.top, frame.height, fitted.Height());
        if (source == previous_source) {
            // Rows that show the same frame row are copies of the one above.
            std::memcpy(row, row - target.pitch,
                        static_cast<std::size_t>(fitted.Width()) * sizeof(Color32));
        } else {
            const Color32* from = frame.pixels + static_cast<std::ptrdiff_t>(source) * frame.pitch;
            for (int x = 0; x < fitted.Width(); ++x) row[x] = from[columns_[x]];
            previous_source = source;
        }
    }
}

}  // namespace vantrel::paint
