#include "effects/rotating_picture.h"

#include <cmath>

namespace vantrel::effects {

namespace {

constexpr double kZoomFactor = 1.3;
constexpr float kCentreShiftX = -120.0f;  // the picture's centre sits this far left of its own
constexpr float kAngleStep = 1.5f;
// 23,300 whole turns. Every angle below it is a multiple of 0.5 and exact in a float, so the
// steps up to here are exact; subtracting it is exact too and keeps the turn unchanged.
constexpr float kAngleWrap = 8388000.0f;

}  // namespace

float PictureZoom(float angle, int width, int height) {
    // The angle's own pi is the short decimal; each value below is one rounding of a double.
    const auto a = static_cast<float>(double{angle} * 3.14159265358979 / 180.0);
    const double ca = std::cos(double{a});
    const double sa = std::sin(double{a});
    const double grid_w = width - 1;
    const double grid_h = height - 1;
    const auto p = static_cast<float>(std::abs(grid_w * ca) + std::abs(grid_h * sa));
    const auto q = static_cast<float>(std::abs(grid_w * sa) + std::abs(grid_h * ca));
    const float u = static_cast<float>(width) / p;
    const float v = static_cast<float>(height) / q;
    const float m = u > v ? u : v;
    return static_cast<float>(kZoomFactor * double{m});
}

paint::AffineTransformation PictureTransformation(float angle, int width, int height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    paint::AffineTransformation t;
    t.SetSourceRect({0.0f, 0.0f, w, h});
    t.Clear();
    t.Translate((1.0f - w) / 2.0f, (1.0f - h) / 2.0f);
    t.Rotate(angle);
    const float z = PictureZoom(angle, width, height);
    t.Scale(z, z);
    t.Translate((w - 1.0f) / 2.0f + kCentreShiftX, (h - 1.0f) / 2.0f);
    return t;
}

void DrawRotatedPicture(float angle, const paint::Bitmap32& picture, paint::Bitmap32& target) {
    paint::Transform(target, picture,
                     PictureTransformation(angle, picture.Width(), picture.Height()));
}

void DrawRotatedPictureOverFill(float angle, const paint::Bitmap32& picture,
                                paint::Bitmap32& target, const paint::Rect& area,
                                paint::Color32 fill) {
    const paint::AffineTransformation t =
        PictureTransformation(angle, picture.Width(), picture.Height());
    paint::TransformOverFill(target, picture, t, area, fill);
}

float AdvanceAngle(float angle) {
    float next = angle + kAngleStep;
    if (next >= kAngleWrap) next -= kAngleWrap;
    return next;
}

}  // namespace vantrel::effects
