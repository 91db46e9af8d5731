// Rectangles as (left, top, right, bottom), right and bottom exclusive; origin at the top-left,
// y growing downward: Rect in whole pixels, FloatRect for a transformation's source rectangle,
// which may cut pixels. Plain values, no state.
#pragma once

#include <algorithm>

namespace vantrel::paint {

template <typename T>
struct BasicRect {
    T left{};
    T top{};
    T right{};
    T bottom{};

    constexpr T Width() const { return right - left; }
    constexpr T Height() const { return bottom - top; }
    constexpr bool Empty() const { return right <= left || bottom <= top; }
    friend constexpr bool operator==(const BasicRect&, const BasicRect&) = default;
};

using Rect = BasicRect<int>;
using FloatRect = BasicRect<float>;

// The overlap of a and b; Empty() when they do not meet.
constexpr Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

}  // namespace vantrel::paint
