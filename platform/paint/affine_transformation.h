// AffineTransformation: a 3 x 3 single-precision matrix that maps source points to destination
// points (the row vector (x, y, 1) times the matrix), built from translations, rotations in
// degrees and scalings, plus a source rectangle; and Transform, which draws a bitmap through it
// by nearest pixel. Every value is rounded to single precision at each step, so every build
// computes the same pixels. Plain values; one thread at a time per object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/paint/bitmap32.h"
#include "platform/paint/rect.h"

namespace vantrel::paint {

// m[i][j] is entry m_ij: x' = x m00 + y m10 + m20 and y' = x m01 + y m11 + m21.
using Matrix3 = std::array<std::array<float, 3>, 3>;

// The inverse map with 12 fractional bits: destination pixel (X, Y) samples source pixel
// (floor((X a + Y b + c + 2047) / 4096), floor((X d + Y e + f + 2047) / 4096)).
struct FixedPointMap {
    std::int32_t a = 0, b = 0, c = 0;
    std::int32_t d = 0, e = 0, f = 0;
    friend constexpr bool operator==(const FixedPointMap&, const FixedPointMap&) = default;
};

class AffineTransformation {
  public:
    AffineTransformation();  // identity matrix, empty source rectangle

    // The part of the source that Transform may sample: the pixels lying wholly inside it.
    const FloatRect& SourceRect() const { return source_rect_; }
    void SetSourceRect(const FloatRect& rect) { source_rect_ = rect; }

    const Matrix3& Matrix() const { return matrix_; }
    // Each operation multiplies the matrix on the right by its own, so the composed map applies
    // the operations to a source point in the order they were called.
    void Clear();  // back to the identity
    void Translate(float dx, float dy);
    // Turns by degrees about the origin: x' = x c + y s, y' = -x s + y c. With y growing
    // downward a positive angle turns counter-clockwise on the screen.
    void Rotate(float degrees);
    void Scale(float sx, float sy);

    // Adjugate over determinant; nullopt when the matrix has no finite inverse.
    std::optional<Matrix3> Inverse() const;
    // The inverse's six map coefficients times 4096, rounded to nearest, ties to even; nullopt
    // when there is no inverse or a coefficient does not fit 32 bits.
    std::optional<FixedPointMap> FixedPointInverse() const;

  private:
    void Multiply(const Matrix3& operation);

    FloatRect source_rect_;
    Matrix3 matrix_;
};

// How Transform copies the pixels of a row: the best this processor offers, or one path by
// name, so that every path can be held to the per-pixel draw.
enum class CopyPath {
    Best,
    Scalar,    // one pixel at a time
    Gathered,  // eight at a time with AVX2's gathers, on x86-64 processors that have them
};
// Whether this build and processor can take the path. Transform takes the scalar path where
// the one asked for cannot be had.
bool CopyPathAvailable(CopyPath path);

// Draws src through the transformation into dst. Every pixel of dst is visited, rows top to
// bottom and each row left to right, and mapped back by FixedPointInverse(); when the sample
// lies inside src and its source rectangle, the source pixel replaces the destination pixel,
// all four bytes (src's draw mode is not consulted). Other destination pixels are left as they
// are. Nothing is drawn when the matrix has no inverse.
void Transform(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& transformation,
               CopyPath path = CopyPath::Best);
// The same for the pixels of dst inside `area` only; the others are not touched.
void Transform(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& transformation,
               const Rect& area, CopyPath path = CopyPath::Best);

// Fills `area` with `fill` and draws src through the transformation over it, in one pass: the
// pixels of dst inside `area` whose sample lies inside src and its source rectangle take the
// source pixel, the others take `fill`; pixels outside `area` are not touched. The same pixels
// as FillRect(area, fill) followed by Transform over `area`, with each row written once.
void TransformOverFill(Bitmap32& dst, const Bitmap32& src,
                       const AffineTransformation& transformation, const Rect& area, Color32 fill,
                       CopyPath path = CopyPath::Best);

// The same drawing with a bounds test at every pixel: the plain form that Transform must match
// pixel for pixel. The sums wrap in 32 bits.
void TransformPerPixel(Bitmap32& dst, const Bitmap32& src,
                       const AffineTransformation& transformation);
void TransformPerPixel(Bitmap32& dst, const Bitmap32& src,
                       const AffineTransformation& transformation, const Rect& area);

}  // namespace vantrel::paint
