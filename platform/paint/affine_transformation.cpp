#include "platform/paint/affine_transformation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTREL_GATHER_RUNS 1
#endif

namespace vantrel::paint {

namespace {

constexpr Matrix3 kIdentity{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};

constexpr int kFractionBits = 12;
constexpr std::int64_t kOne = std::int64_t{1} << kFractionBits;
// Added before the floor so that the sample is the nearest pixel, the lower one at a tie.
constexpr std::int64_t kNearest = kOne / 2 - 1;

// Nearest integer, ties to even, whatever the rounding mode. v - floor(v) is exact in float.
float RoundHalfEven(float v) {
    const float below = std::floor(v);
    const float rest = v - below;
    if (rest > 0.5f) return below + 1.0f;
    if (rest == 0.5f && std::fmod(below, 2.0f) != 0.0f) return below + 1.0f;
    return below;
}

// The pixels of a source bitmap that a transformation may sample, inclusive.
struct SampleBounds {
    int x_lo, x_hi, y_lo, y_hi;
    bool Empty() const { return x_lo > x_hi || y_lo > y_hi; }
};

// v as an integer in lo ... hi; NaN counts as lo.
int ClampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (v > hi) return hi;
    return static_cast<int>(v);
}

// Whole pixels inside both a w x h bitmap and the source rectangle.
SampleBounds SampleBoundsOf(int w, int h, const FloatRect& rect) {
    return {ClampToInt(std::ceil(double{rect.left}), 0, w),
            ClampToInt(std::floor(double{rect.right}), 0, w) - 1,
            ClampToInt(std::ceil(double{rect.top}), 0, h),
            ClampToInt(std::floor(double{rect.bottom}), 0, h) - 1};
}

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    return -FloorDiv(-n, d);
}

struct ColumnRange {
    std::int64_t first, last;  // inclusive; empty when first > last
};

// The columns X of first ... last whose sample floor((coef X + k) / 4096) lies in lo ... hi.
// The sample moves monotonically along a row, so this is one run of columns.
ColumnRange ColumnsInside(std::int64_t coef, std::int64_t k, int lo, int hi, ColumnRange row) {
    const std::int64_t low = lo * kOne - k;              // coef X >= low
    const std::int64_t high = hi * kOne + kOne - 1 - k;  // coef X <= high
    if (coef > 0) {
        row.first = std::max(row.first, CeilDiv(low, coef));
        row.last = std::min(row.last, FloorDiv(high, coef));
    } else if (coef < 0) {
        row.first = std::max(row.first, CeilDiv(high, coef));
        row.last = std::min(row.last, FloorDiv(low, coef));
    } else if (low > 0 || high < 0) {
        row.last = row.first - 1;
    }
    return row;
}

// True when X a + Y b + c + 2047 stays inside 32 bits for X in 0 ... width and Y in
// 0 ... height, so that 64-bit and wrapping 32-bit sums agree.
bool SumsFit(std::int64_t a, std::int64_t b, std::int64_t c, int width, int height) {
    const std::int64_t bound = std::abs(a) * width + std::abs(b) * height + std::abs(c) + kNearest;
    return bound <= std::numeric_limits<std::int32_t>::max();
}

// The sample coordinate of a 32-bit sum: an arithmetic shift is the floor of the division.
inline int SampleOf(std::uint32_t sum) {
    return static_cast<std::int32_t>(sum) >> kFractionBits;
}

// One run of a row: out[k] takes the pixel at the sums plus k steps. The caller has checked
// that every sum of the run fits 32 bits and lies inside the source.
struct Run {
    Color32* out;
    std::int64_t count;
    std::int64_t sum_x, sum_y, step_x, step_y;
};

// While the gathered copy works on a row, it asks the memory for the source pixels of the row
// this far below, at every other pixel. A turned picture walks its source across the rows, so
// the processor's own prefetchers do not see what comes next; when the picture is not in the
// cache (as in the running program, where other programs run between two frames), these
// prefetches nearly halve the copy's time, and cost a few microseconds when it is.
constexpr int kPrefetchRowsAhead = 4;

// What a run copies from: the source's pixels and the pixels from one row to the next.
struct Source {
    const Color32* pixels;
    std::ptrdiff_t stride;
    // For the gathered copy's prefetches: the index of the source's last pixel, and roughly how
    // far a sample index moves from one target row to the row kPrefetchRowsAhead below.
    std::int32_t last;
    std::int32_t ahead;
};

void CopyRun(const Run& run, const Source& src) {
    // 64-bit registers hold the sums without a sign extension per pixel; the shift is still
    // the floor.
    std::int64_t sum_x = run.sum_x;
    std::int64_t sum_y = run.sum_y;
    for (std::int64_t k = 0; k < run.count; ++k) {
        run.out[k] = src.pixels[(sum_y >> kFractionBits) * src.stride + (sum_x >> kFractionBits)];
        sum_x += run.step_x;
        sum_y += run.step_y;
    }
}

#ifdef VANTREL_GATHER_RUNS
// Eight pixels at a time where the processor can gather them. The sums and the sample index
// (row times stride plus column, less than the source's pixel count) fit 32-bit lanes, and so
// do eight steps, since a run of eight lies inside a target at least eight pixels wide.
__attribute__((target("avx2"))) void CopyRunGathered(const Run& run, const Source& src) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto a = static_cast<std::int32_t>(run.step_x);
    const auto d = static_cast<std::int32_t>(run.step_y);
    __m256i sum_x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(run.sum_x)),
                                     _mm256_mullo_epi32(lane, _mm256_set1_epi32(a)));
    __m256i sum_y = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(run.sum_y)),
                                     _mm256_mullo_epi32(lane, _mm256_set1_epi32(d)));
    const __m256i step_x = _mm256_set1_epi32(8 * a);
    const __m256i step_y = _mm256_set1_epi32(8 * d);
    const __m256i row = _mm256_set1_epi32(static_cast<std::int32_t>(src.stride));
    const auto* base = reinterpret_cast<const int*>(src.pixels);
    const __m256i ahead = _mm256_set1_epi32(src.ahead);
    const __m256i first_pixel = _mm256_setzero_si256();
    const __m256i last_pixel = _mm256_set1_epi32(src.last);
    std::int64_t k = 0;
    for (; k + 8 <= run.count; k += 8) {
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(sum_y, kFractionBits), row),
                             _mm256_srai_epi32(sum_x, kFractionBits));
        // Near enough to the pixels the later row samples, kept inside the source. A prefetch
        // changes no pixel.
        alignas(32) std::int32_t later[8];
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(later),
            _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(index, ahead), first_pixel),
                             last_pixel));
        for (int lane = 0; lane < 8; lane += 2) {
            _mm_prefetch(reinterpret_cast<const char*>(base + later[lane]), _MM_HINT_T0);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(run.out + k),
                            _mm256_i32gather_epi32(base, index, 4));
        sum_x = _mm256_add_epi32(sum_x, step_x);
        sum_y = _mm256_add_epi32(sum_y, step_y);
    }
    CopyRun({run.out + k, run.count - k, run.sum_x + k * run.step_x, run.sum_y + k * run.step_y,
             run.step_x, run.step_y},
            src);
}
#endif

using CopyRunFunction = void (*)(const Run&, const Source&);

// The last pixel's index, where it fits a 32-bit lane (the gathered copy is only taken then).
std::int32_t PrefetchLast(const Bitmap32& src) {
    const std::int64_t count = std::int64_t{src.Width()} * src.Height();
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(count - 1, std::numeric_limits<std::int32_t>::max()));
}

// The whole-pixel part of kPrefetchRowsAhead target rows' move through the source, as an index
// change. Only a prefetch address: wrapping in 32 bits is harmless, as the index is clamped.
std::int32_t PrefetchAhead(const FixedPointMap& map, const Bitmap32& src) {
    const std::int64_t dx = (kPrefetchRowsAhead * std::int64_t{map.b} + kOne / 2) >> kFractionBits;
    const std::int64_t dy = (kPrefetchRowsAhead * std::int64_t{map.e} + kOne / 2) >> kFractionBits;
    return static_cast<std::int32_t>(dy * src.Width() + dx);
}

bool GatherAvailable() {
#ifdef VANTREL_GATHER_RUNS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

// The gathered copy where it is asked for (or the best) and can be had: the processor has it,
// and every sample index of a w x h source fits a 32-bit lane.
CopyRunFunction PickCopyRun(CopyPath path, int w, int h) {
#ifdef VANTREL_GATHER_RUNS
    const bool fits = std::int64_t{w} * h <= std::numeric_limits<std::int32_t>::max();
    if (path != CopyPath::Scalar && GatherAvailable() && fits) return CopyRunGathered;
#else
    (void)path, (void)w, (void)h;
#endif
    return CopyRun;
}

// What both draws need before their first pixel: the destination pixels to visit, the map
// back into the source, and the source pixels that may be sampled. Nothing when no pixel can
// be drawn.
struct DrawPlan {
    Rect visit;
    FixedPointMap map;
    SampleBounds in;
};

std::optional<DrawPlan> PlanDraw(const Bitmap32& dst, const Bitmap32& src,
                                 const AffineTransformation& transformation, const Rect& area) {
    const Rect visit = Intersect(area, dst.BoundsRect());
    if (visit.Empty() || src.Empty()) return std::nullopt;
    const std::optional<FixedPointMap> map = transformation.FixedPointInverse();
    if (!map) return std::nullopt;
    const SampleBounds in = SampleBoundsOf(src.Width(), src.Height(), transformation.SourceRect());
    if (in.Empty()) return std::nullopt;
    return DrawPlan{visit, *map, in};
}

// The plain draw: every destination pixel of the area, with a bounds test at each.
void DrawPerPixel(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& transformation,
                  const Rect& area) {
    const std::optional<DrawPlan> plan = PlanDraw(dst, src, transformation, area);
    if (!plan) return;
    const Rect& visit = plan->visit;
    const FixedPointMap& map = plan->map;
    const SampleBounds& in = plan->in;

    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    for (int y = visit.top; y < visit.bottom; ++y) {
        Color32* row = dst.ScanLine(y);
        for (int x = visit.left; x < visit.right; ++x) {
            const int sx = SampleOf(u(x) * u(map.a) + u(y) * u(map.b) + u(map.c) + kNearest);
            const int sy = SampleOf(u(x) * u(map.d) + u(y) * u(map.e) + u(map.f) + kNearest);
            if (sx >= in.x_lo && sx <= in.x_hi && sy >= in.y_lo && sy <= in.y_hi) {
                row[x] = src.Pixel(sx, sy);
            }
        }
    }
}

// The fast draw: the columns whose sample lies inside the source are solved once per row,
// and that run is copied without a bounds test. With a fill colour, the row's columns left and
// right of the run take it, so that each pixel of the area is written once.
void DrawRuns(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& transformation,
              const Rect& area, CopyPath path, std::optional<Color32> fill) {
    const std::optional<DrawPlan> plan = PlanDraw(dst, src, transformation, area);
    if (!plan) {
        if (fill) dst.FillRect(area, *fill);
        return;
    }
    const Rect& visit = plan->visit;
    const FixedPointMap& map = plan->map;
    const SampleBounds& in = plan->in;
    const int width = dst.Width();
    const int height = dst.Height();
    // The runs below are solved in 64 bits; they match the per-pixel sums only while those
    // cannot wrap. Targets of sane size never come near that.
    if (!SumsFit(map.a, map.b, map.c, width, height) ||
        !SumsFit(map.d, map.e, map.f, width, height)) {
        if (fill) dst.FillRect(area, *fill);
        DrawPerPixel(dst, src, transformation, area);
        return;
    }

    const CopyRunFunction copy_run = PickCopyRun(path, src.Width(), src.Height());
    const Source pixels{src.Bits(), src.Width(), PrefetchLast(src), PrefetchAhead(map, src)};
    for (int y = visit.top; y < visit.bottom; ++y) {
        const std::int64_t kx = std::int64_t{y} * map.b + map.c + kNearest;
        const std::int64_t ky = std::int64_t{y} * map.e + map.f + kNearest;
        ColumnRange run = ColumnsInside(map.a, kx, in.x_lo, in.x_hi, {visit.left, visit.right - 1});
        run = ColumnsInside(map.d, ky, in.y_lo, in.y_hi, run);
        if (run.first > run.last) {
            if (fill) dst.FillRect({visit.left, y, visit.right, y + 1}, *fill);
            continue;
        }
        if (fill) {
            // A run lies inside the visited columns.
            dst.FillRect({visit.left, y, static_cast<int>(run.first), y + 1}, *fill);
            dst.FillRect({static_cast<int>(run.last) + 1, y, visit.right, y + 1}, *fill);
        }

        Color32* const out = dst.ScanLine(y) + run.first;
        copy_run({out, run.last - run.first + 1, run.first * map.a + kx, run.first * map.d + ky,
                  map.a, map.d},
                 pixels);
    }
}

}  // namespace

AffineTransformation::AffineTransformation() : matrix_(kIdentity) {}

void AffineTransformation::Clear() {
    matrix_ = kIdentity;
}

void AffineTransformation::Translate(float dx, float dy) {
    Matrix3 op = kIdentity;
    op[2][0] = dx;
    op[2][1] = dy;
    Multiply(op);
}

void AffineTransformation::Rotate(float degrees) {
    // Each value is one rounding to single precision of a value computed in double.
    const auto radians = static_cast<float>(double{degrees} * std::numbers::pi / 180.0);
    const auto c = static_cast<float>(std::cos(double{radians}));
    const auto s = static_cast<float>(std::sin(double{radians}));
    Matrix3 op = kIdentity;
    op[0][0] = c;
    op[0][1] = -s;
    op[1][0] = s;
    op[1][1] = c;
    Multiply(op);
}

void AffineTransformation::Scale(float sx, float sy) {
    Matrix3 op = kIdentity;
    op[0][0] = sx;
    op[1][1] = sy;
    Multiply(op);
}

void AffineTransformation::Multiply(const Matrix3& op) {
    const Matrix3& m = matrix_;
    Matrix3 product;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Summed in this order, each product and sum rounded to single precision.
            product[i][j] = (m[i][0] * op[0][j] + m[i][1] * op[1][j]) + m[i][2] * op[2][j];
        }
    }
    matrix_ = product;
}

std::optional<Matrix3> AffineTransformation::Inverse() const {
    const Matrix3& m = matrix_;
    Matrix3 cof;
    cof[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    cof[0][1] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]);
    cof[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    cof[1][0] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]);
    cof[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    cof[1][2] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]);
    cof[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    cof[2][1] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]);
    cof[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const float det = (m[0][0] * cof[0][0] + m[0][1] * cof[0][1]) + m[0][2] * cof[0][2];
    if (det == 0.0f || !std::isfinite(det)) return std::nullopt;

    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = cof[j][i] / det;  // the adjugate is the transposed cofactor matrix
            if (!std::isfinite(r[i][j])) return std::nullopt;
        }
    }
    return r;
}

std::optional<FixedPointMap> AffineTransformation::FixedPointInverse() const {
    const std::optional<Matrix3> r = Inverse();
    if (!r) return std::nullopt;
    bool fits = true;
    auto fixed = [&fits](float v) {
        const float rounded = RoundHalfEven(v * static_cast<float>(kOne));
        // 2^31 is a float, so the test is exact; anything at or beyond it does not fit.
        if (!(std::abs(rounded) < 2147483648.0f)) {
            fits = false;
            return std::int32_t{0};
        }
        return static_cast<std::int32_t>(rounded);
    };
    const FixedPointMap map{fixed((*r)[0][0]), fixed((*r)[1][0]), fixed((*r)[2][0]),
                            fixed((*r)[0][1]), fixed((*r)[1][1]), fixed((*r)[2][1])};
    if (!fits) return std::nullopt;
    return map;
}

bool CopyPathAvailable(CopyPath path) {
    return path != CopyPath::Gathered || GatherAvailable();
}

void TransformPerPixel(Bitmap32& dst, const Bitmap32& src,
                       const AffineTransformation& transformation) {
    TransformPerPixel(dst, src, transformation, dst.BoundsRect());
}

void TransformPerPixel(Bitmap32& dst, const Bitmap32& src,
                       const AffineTransformation& transformation, const Rect& area) {
    DrawPerPixel(dst, src, transformation, area);
}

void Transform(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& transformation,
               CopyPath path) {
    Transform(dst, src, transformation, dst.BoundsRect(), path);
}

void Transform(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& transformation,
               const Rect& area, CopyPath path) {
    DrawRuns(dst, src, transformation, area, path, std::nullopt);
}

void TransformOverFill(Bitmap32& dst, const Bitmap32& src,
                       const AffineTransformation& transformation, const Rect& area, Color32 fill,
                       CopyPath path) {
    DrawRuns(dst, src, transformation, area, path, fill);
}

}  // namespace vantrel::paint
