// Nearest-pixel enlargement of a frame into a larger target: the frame keeps its aspect and is
// centred, with black bars where the target's shape differs, and each target pixel shows the
// frame pixel under its centre. Plain C++; the window layer fills a window surface with it.
// One scaler per target, used from one thread.
#pragma once

#include <vector>

#include "platform/paint/color32.h"
#include "platform/paint/rect.h"

namespace vantrel::paint {

// The largest rectangle of the frame's aspect that fits the target, centred; where the shapes
// differ, the spare pixels of an odd margin go to the right or the bottom bar.
Rect FitCentred(int frame_width, int frame_height, int target_width, int target_height);

// A frame's pixels: `pitch` pixels from one row to the next.
struct FrameView {
    const Color32* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A target's pixels, written by the scaler.
struct TargetView {
    Color32* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

class NearestScaler {
  public:
    // Fills the whole target: the frame enlarged into FitCentred's rectangle, black elsewhere.
    // The bars are written only into a target other than the last one (other pixels or
    // sizes): a target that comes back still holds them, as a window surface does.
    void Scale(const FrameView& frame, const TargetView& target);

  private:
    // Which frame column each column of the fitted rectangle shows; kept while sizes repeat.
    void PrepareColumns(int frame_width, int fitted_width);
    void FillBars(const TargetView& target, const Rect& fitted) const;

    std::vector<int> columns_;
    int frame_width_ = 0;
    TargetView barred_;  // the target that last got its bars
};

}  // namespace vantrel::paint
