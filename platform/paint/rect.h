// Rectangles of pixels as (left, top, right, bottom), right and bottom exclusive; origin at the
// top-left, y growing downward. Plain values, no state.
#pragma once

#include <algorithm>

namespace vantrel::paint {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool Empty() const { return right <= left || bottom <= top; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The overlap of a and b; Empty() when they do not meet.
constexpr Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

}  // namespace vantrel::paint
