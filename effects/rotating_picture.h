// The rotating picture: the bottom layer of every frame, a picture turned by an angle in degrees
// about its centre pixel and zoomed by a factor that follows the angle, drawn by nearest pixel
// over the whole target. Single-precision angles and zoom; all floating point is done once per
// call. Main thread only; the picture is borrowed and never changed.
#pragma once

#include "platform/paint/affine_transformation.h"
#include "platform/paint/bitmap32.h"

namespace vantrel::effects {

// The zoom for a width x height picture at this angle: 1.3 times the larger of the factors that
// stretch the turned grid of pixel centres' bounding box back to the picture's width or height.
float PictureZoom(float angle, int width, int height);

// The transformation that DrawRotatedPicture draws through: centre pixel to the origin, turn,
// zoom, then the centre pixel to 120 pixels left of the picture's own centre.
paint::AffineTransformation PictureTransformation(float angle, int width, int height);

// Draws picture into target turned by angle degrees. Target pixels that no picture pixel
// reaches keep their colour.
void DrawRotatedPicture(float angle, const paint::Bitmap32& picture, paint::Bitmap32& target);
// The same for the target pixels inside `area` only, over `area` filled with `fill`, in one
// pass: the target pixels inside `area` that no picture pixel reaches take `fill`, as if `area`
// had been filled first.
void DrawRotatedPictureOverFill(float angle, const paint::Bitmap32& picture,
                                paint::Bitmap32& target, const paint::Rect& area,
                                paint::Color32 fill);

// The next frame's angle: 1.5 degrees on, in single precision. Far out, where a float can no
// longer hold the step, the angle is brought back by a whole number of turns.
float AdvanceAngle(float angle);

}  // namespace vantrel::effects
