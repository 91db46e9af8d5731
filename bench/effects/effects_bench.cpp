// One frame's worth of each effect at the normal 400 x 300 buffer: the scroller (wave update
// and drawing), and the rotated picture at several angles beside pixman compositing the same
// picture through the same inverse map with its nearest filter.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>

#include "assets/images/image_list.h"
#include "bench/bench_images.h"
#include "effects/rotating_picture.h"
#include "effects/sine_scroller.h"
#include "effects/wave_tables.h"

namespace vantrel {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

using bench::Images;

const paint::Bitmap32& Picture() {
    return Images().Bitmap(assets::kBackgroundPicture);
}

void BM_Scroller(benchmark::State& state) {
    paint::Bitmap32 buffer(kWidth, kHeight);
    effects::WaveTables waves;
    waves.InitWaveTables();
    effects::SineScroller scroller;
    scroller.InitScroller();
    const effects::ScrollerImages images{Images().Bitmap(assets::kScrollerFont),
                                         Images().Bitmap(assets::kLowerStrip),
                                         Images().Bitmap(assets::kUpperStrip)};
    for (auto _ : state) {
        waves.UpdateWave();
        scroller.DrawScroller(scroller.ScrollX, 70, buffer, images, waves.Wave);
        scroller.ScrollX -= 1;
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Scroller);

void BM_RotatedPicture(benchmark::State& state) {
    const auto angle = static_cast<float>(state.range(0));
    paint::Bitmap32 buffer(kWidth, kHeight);
    for (auto _ : state) {
        effects::DrawRotatedPicture(angle, Picture(), buffer);
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RotatedPicture)->Arg(0)->Arg(36)->Arg(45)->Arg(90);

struct PixmanImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

PixmanImage WrapBits(const paint::Bitmap32& bitmap) {
    // Our pixels are a8r8g8b8 in native order. pixman only reads the source.
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.Width(), bitmap.Height(),
                                                const_cast<uint32_t*>(bitmap.Bits()),
                                                bitmap.Width() * 4));
}

void BM_PixmanRotate(benchmark::State& state) {
    const auto angle = static_cast<float>(state.range(0));
    const paint::Bitmap32& picture = Picture();
    const auto inverse =
        effects::PictureTransformation(angle, picture.Width(), picture.Height()).Inverse().value();
    // pixman samples at pixel centres (+0.5 on both sides of the map); shift the same inverse
    // map so that each destination pixel picks the same picture point.
    const double r00 = inverse[0][0], r10 = inverse[1][0], r20 = inverse[2][0];
    const double r01 = inverse[0][1], r11 = inverse[1][1], r21 = inverse[2][1];
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = pixman_double_to_fixed(r00);
    transform.matrix[0][1] = pixman_double_to_fixed(r10);
    transform.matrix[0][2] = pixman_double_to_fixed(r20 + 0.5 - 0.5 * (r00 + r10));
    transform.matrix[1][0] = pixman_double_to_fixed(r01);
    transform.matrix[1][1] = pixman_double_to_fixed(r11);
    transform.matrix[1][2] = pixman_double_to_fixed(r21 + 0.5 - 0.5 * (r01 + r11));

    PixmanImage src = WrapBits(picture);
    pixman_image_set_transform(src.get(), &transform);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    paint::Bitmap32 buffer(kWidth, kHeight);
    PixmanImage dst = WrapBits(buffer);
    const auto composite = [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0,
                                 kWidth, kHeight);
    };

    // How far pixman's rounding lands from ours: pixels that differ after one frame each.
    composite();
    paint::Bitmap32 ours(kWidth, kHeight);
    effects::DrawRotatedPicture(angle, picture, ours);
    int differing = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) differing += buffer.Bits()[i] != ours.Bits()[i];
    state.counters["differing_pixels"] = differing;

    for (auto _ : state) {
        composite();
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PixmanRotate)->Arg(0)->Arg(36)->Arg(45)->Arg(90);

}  // namespace
}  // namespace vantrel
