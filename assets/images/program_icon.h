// The program's icon: "#02" in the logo's blue chrome on a black band between two rows of the
// red checkerboard. It is drawn on a 16 x 16 grid of cells, one pixel each at 16 px, so
// the smallest size is sharp; larger sizes enlarge the cells and add the chrome's bevel.
// Sizes are in pixels. Plain functions, safe from any thread.
#pragma once

#include "platform/paint/bitmap32.h"

namespace vantrel::assets {

inline constexpr int kIconGrid = 16;     // cells across and down
inline constexpr int kMinIconSize = 16;  // one pixel a cell
inline constexpr int kMaxIconSize = 1024;
// The size the window carries; window managers scale it for their task lists.
inline constexpr int kWindowIconSize = 64;

// The grid cells of the lettering: rows kIconInkTop to kIconInkBottom - 1.
inline constexpr int kIconInkTop = 3;
inline constexpr int kIconInkBottom = 13;
bool IconInk(int column, int row);

// A size x size opaque icon, size from kMinIconSize to kMaxIconSize; empty outside that range.
paint::Bitmap32 MakeProgramIcon(int size);

}  // namespace vantrel::assets
