// The frame as the running program meets it. The program draws one frame every 16.7 ms, and in
// between the X server, the sound server, the mixer and the kernel run through the caches; so
// here every frame follows a disturbance of the caches, and the frames run through whole turns
// of the picture (240 frames: the turn repeats every 360 degrees, the zoom every 180) from the
// first frame on, as the program draws them. Each frame's processor time is taken with its
// copy to a 400 x 300 screen target (the present's copy), and its parts are timed inside the
// real frame:
//
//   wave, picture (the clear with the turned picture, one pass), title_menu (title, menu
//   lines and highlight), scroller, banners, present (the repaint's copy)
//
// as microseconds per frame, which add up to the frame's time. The caches before each frame:
//   warm     nothing disturbed: the frames back to back, as BM_Frame runs them
//   sweep    a buffer twice the size of the core's largest private cache written and read
//            again: what other programs on the same core leave behind
//   flushed  the sweep, and then every line of the frame's own data (back buffer, images,
//            screen target) flushed from every cache level: the frame starts from memory
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANTREL_CACHE_FLUSH 1
#endif

#include "app/headless_form.h"
#include "assets/images/image_layout.h"

namespace vantrel {
namespace {

// This thread's processor time in nanoseconds: unlike the wall clock, it does not count the
// time other programs on this busy machine take the processor away. Reading it costs about
// half a microsecond, eight times a frame.
std::int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

constexpr int kFramesPerTurn = 240;
constexpr int kTurns = 2;
constexpr std::size_t kCacheLine = 64;

enum Disturbance : int { kWarm, kSweep, kFlushed };

// Twice the largest cache that serves one core alone (L1 and L2 here), or 8 MB when the
// system does not say.
std::size_t PrivateCacheSweepBytes() {
    std::size_t largest = 0;
    for (const auto& cache : benchmark::CPUInfo::Get().caches) {
        if (cache.num_sharing <= 2 && cache.level <= 2) {
            largest = std::max(largest, static_cast<std::size_t>(cache.size));
        }
    }
    return largest == 0 ? std::size_t{8} << 20 : 2 * largest;
}

class CacheDisturber {
  public:
    explicit CacheDisturber(Disturbance kind)
        : kind_(kind),
          sweep_(kind == kWarm ? 0 : PrivateCacheSweepBytes() / sizeof(std::uint64_t)) {}

    // Regions whose every cache line the flushed kind evicts before each frame.
    void AddOwnData(const void* data, std::size_t bytes) { own_.push_back({data, bytes}); }

    void Disturb() {
        for (std::size_t i = 0; i < sweep_.size(); i += kCacheLine / sizeof(std::uint64_t)) {
            sweep_[i] += i;  // written, so the lines it evicts are replaced by dirty ones
        }
        benchmark::DoNotOptimize(sweep_.data());
        benchmark::ClobberMemory();
#ifdef VANTREL_CACHE_FLUSH
        if (kind_ != kFlushed) return;
        for (const Region& region : own_) {
            const auto* bytes = static_cast<const char*>(region.data);
            for (std::size_t at = 0; at < region.bytes; at += kCacheLine) _mm_clflush(bytes + at);
        }
        _mm_mfence();
#endif
    }

  private:
    struct Region {
        const void* data;
        std::size_t bytes;
    };
    Disturbance kind_;
    std::vector<std::uint64_t> sweep_;
    std::vector<Region> own_;
};

const char* const kPartNames[] = {"wave",     "picture", "title_menu",
                                  "scroller", "banners", "present"};
constexpr int kPresentPart = app::kFramePartCount;
constexpr int kPartCount = app::kFramePartCount + 1;

// Times the parts of the frame as AppIdle reports them done.
class PartTimer : public app::FrameLaps {
  public:
    void Start() { last_ = ThreadCpuNanoseconds(); }
    void PartDone(app::FramePart part) override { Lap(static_cast<int>(part)); }
    void Lap(int part) {
        const std::int64_t now = ThreadCpuNanoseconds();
        totals_[static_cast<std::size_t>(part)] += now - last_;
        last_ = now;
    }
    double Microseconds(int part) const {
        return static_cast<double>(totals_[static_cast<std::size_t>(part)]) / 1000.0;
    }

  private:
    std::int64_t last_ = 0;
    std::array<std::int64_t, kPartCount> totals_{};
};

void BM_LiveFrame(benchmark::State& state, Disturbance kind) {
#ifndef VANTREL_CACHE_FLUSH
    if (kind == kFlushed) {
        state.SkipWithError("no cache flush instruction on this processor");
        return;
    }
#endif
    app::HeadlessForm headless;
    app::TMainForm& form = headless.CreateForm();
    const paint::Bitmap32& buffer = form.BackBuffer();
    const int width = app::kClientWidth;
    const int height = app::kClientHeight;
    std::vector<paint::Color32> screen(static_cast<std::size_t>(width) * height);

    CacheDisturber disturber(kind);
    disturber.AddOwnData(buffer.Bits(), sizeof(paint::Color32) * buffer.Width() * buffer.Height());
    disturber.AddOwnData(screen.data(), sizeof(paint::Color32) * screen.size());
    for (int i = 0; i < assets::kImageCount; ++i) {
        const paint::Bitmap32& image = form.Image(i);
        disturber.AddOwnData(image.Bits(), sizeof(paint::Color32) * image.Width() * image.Height());
    }

    PartTimer timer;
    for (auto _ : state) {
        disturber.Disturb();
        const std::int64_t start = ThreadCpuNanoseconds();
        timer.Start();
        bool done = true;
        form.AppIdle(done, &timer);
        // The repaint's copy, row by row as the paint box makes it.
        for (int y = 0; y < height; ++y)
            std::memcpy(screen.data() + static_cast<std::size_t>(y) * width, buffer.ScanLine(y),
                        sizeof(paint::Color32) * width);
        timer.Lap(kPresentPart);
        state.SetIterationTime(static_cast<double>(ThreadCpuNanoseconds() - start) * 1e-9);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    for (int part = 0; part < kPartCount; ++part) {
        state.counters[kPartNames[part]] =
            benchmark::Counter(timer.Microseconds(part) / static_cast<double>(state.iterations()));
    }
}

// Two whole turns from the first frame, each frame's processor time taken by hand (the
// disturbance between frames is not timed).
void WholeTurnsTimedByHand(benchmark::internal::Benchmark* b) {
    b->Iterations(kTurns * kFramesPerTurn)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_LiveFrame, warm, kWarm)->Apply(WholeTurnsTimedByHand);
BENCHMARK_CAPTURE(BM_LiveFrame, sweep, kSweep)->Apply(WholeTurnsTimedByHand);
BENCHMARK_CAPTURE(BM_LiveFrame, flushed, kFlushed)->Apply(WholeTurnsTimedByHand);

}  // namespace
}  // namespace vantrel
