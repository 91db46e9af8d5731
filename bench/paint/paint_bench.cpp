// The per-frame paths of the paint layer at the sizes a frame uses, against the floor of
// copying one 400 x 300 frame of 32-bit pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/fonts/fonts.h"
#include "assets/images/image_list.h"
#include "bench/bench_images.h"
#include "platform/paint/bitmap32.h"
#include "platform/paint/paint_box32.h"

namespace vantrel {
namespace {

// Each benchmark here works on one 400 x 300 frame; at 4 bytes a pixel that is 480,000 bytes, the
// amount BM_Memcpy480k copies.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

using bench::Images;

void BM_Memcpy480k(benchmark::State& state) {
    std::vector<unsigned char> from(kWidth * kHeight * 4, 1);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // Reports bytes a second for the plain copy, the floor the paint paths below are measured
    // against.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * from.size());
}
BENCHMARK(BM_Memcpy480k);

void BM_Clear(benchmark::State& state) {
    paint::Bitmap32 buffer(kWidth, kHeight);
    for (auto _ : state) {
        buffer.Clear(0);
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Clear);

void BM_DrawBanners(benchmark::State& state) {
    paint::Bitmap32 buffer(kWidth, kHeight);
    const paint::Bitmap32& top = Images().Bitmap(assets::kTopBanner);
    const paint::Bitmap32& bottom = Images().Bitmap(assets::kBottomBanner);
    for (auto _ : state) {
        buffer.Draw(0, 0, top);
        // The bottom banner is placed at row 284, 16 rows above the buffer's bottom edge.
        buffer.Draw(0, 284, bottom);
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawBanners);

// One scroller frame: 450 one-pixel columns, each an upper strip stretched from three rows
// to four, a blended 24-row glyph column and a lower strip, along a wave.
void BM_ScrollerColumns(benchmark::State& state) {
    paint::Bitmap32 buffer(kWidth, kHeight);
    const paint::Bitmap32& font = Images().Bitmap(assets::kScrollerFont);
    const paint::Bitmap32& lower = Images().Bitmap(assets::kLowerStrip);
    const paint::Bitmap32& upper = Images().Bitmap(assets::kUpperStrip);
    constexpr int kCellWidth = assets::kScrollerCellWidth;
    constexpr int kCellHeight = assets::kScrollerCellHeight;
    std::vector<int> tops(450);
    // The wave is worked out once, before timing, so sin is not measured; the tops run from 70 to
    // 250, for example 160 at i = 0.
    for (int i = 0; i < 450; ++i) tops[i] = 70 + static_cast<int>(90 + 90 * std::sin(i * 0.05));
    for (auto _ : state) {
        for (int i = 0; i < 450; ++i) {
            // x runs from -20 to 429, so 20 columns on the left and 30 on the right fall outside
            // the 400-wide buffer, and how DrawColumn treats them is part of the time.
            const int x = i - 20;
            const int t = tops[i];
            // With i below 450, the modulo never wraps, so c equals i.
            const int c = i % 702;
            // i / 30 % 10 picks one of ten glyph cells and i % 30 a column inside it, plus one;
            // for example i = 65 gives 2 * kCellWidth + 6.
            const int gx = (i / 30 % 10) * kCellWidth + i % 30 + 1;
            // Three source rows drawn into the four rows just above t, so the upper strip is
            // stretched.
            buffer.DrawColumn({x, t - 4, x + 1, t}, {c, 0, c + 1, 3}, upper);
            buffer.DrawColumn({x, t, x + 1, t + kCellHeight}, {gx, 0, gx + 1, kCellHeight}, font);
            buffer.DrawColumn({x, t + kCellHeight, x + 1, t + kCellHeight + 3}, {c, 0, c + 1, 3},
                              lower);
        }
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
    // 1350 is 450 columns times the three DrawColumn calls each.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1350);
}
BENCHMARK(BM_ScrollerColumns);

// The 14 menu lines of 36 characters, each with its shadow at (+2, +2).
void BM_MenuText(benchmark::State& state) {
    paint::Bitmap32 buffer(kWidth, kHeight);
    const char* line = "Checkerboard Dawn..........(Glimmer)";
    for (auto _ : state) {
        // The tops run from 93 to 262. The black shadow is drawn before the white text so that the
        // text lands on top of it.
        for (int i = 1; i <= 14; ++i) {
            const int top = 80 + 13 * i;
            // The colour is set together with the font, so each pass sets both again before
            // switching between shadow and text.
            buffer.SetFont(assets::TerminalFont(), 0xFF000000);
            buffer.TextOut(102, top + 2, line);
            buffer.SetFont(assets::TerminalFont(), 0xFFFFFFFF);
            buffer.TextOut(100, top, line);
        }
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MenuText);

void BM_TitleText(benchmark::State& state) {
    paint::Bitmap32 buffer(kWidth, kHeight);
    for (auto _ : state) {
        buffer.SetFont(assets::SystemFont(), 0xFF000000);
        // The title's shadow sits at (+3, +3), one pixel further out than the menu's.
        buffer.TextOut(148, 68, "Vantrel'n'Beeps #02");
        buffer.SetFont(assets::SystemFont(), 0xFFFFFFFF);
        buffer.TextOut(145, 65, "Vantrel'n'Beeps #02");
        benchmark::DoNotOptimize(buffer.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TitleText);

// The repaint: resize rule, lock, copy of the box's 400 x 300 pixels, unlock.
void BM_PaintBoxRepaint(benchmark::State& state) {
    paint::PaintBox32 box;
    // Sized once before timing, so the loop measures only the repaint of an already sized box.
    box.SetSize(kWidth, kHeight);
    std::vector<paint::Color32> screen(kWidth * kHeight);
    for (auto _ : state) {
        box.Paint(screen.data(), kWidth);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintBoxRepaint);

void BM_CreateImageList(benchmark::State& state) {
    // Unlike Images(), which builds the list once per run, each iteration builds and drops the
    // whole list; DoNotOptimize keeps that work from being thrown away.
    for (auto _ : state) benchmark::DoNotOptimize(assets::CreateImageList());
}
BENCHMARK(BM_CreateImageList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
