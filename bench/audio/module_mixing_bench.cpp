// What the library's mixing costs: one second of 44100 Hz stereo rendered through the same path
// as the audio callback (ModuleMixer::Render in device-sized buffers). One benchmark per module:
// the test modules made here, and every track the program embeds. The "realtime" counter says
// how many seconds of music one second of one core mixes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "platform/audio/module_mixer.h"
#include "tests/audio/xm_fixture.h"

namespace {

using vantrel::audio::ModuleMixer;

constexpr int kRate = 44100;
constexpr size_t kBufferFrames = 1024;  // what the library's device asks for per callback

void MixOneSecond(benchmark::State& state, std::span<const std::byte> module) {
    vantrel::audio::MixerOptions options;
    options.rate = kRate;
    options.ramp = true;
    options.loop = true;  // as the program loads its tracks: the song never runs out
    std::unique_ptr<ModuleMixer> mixer = ModuleMixer::Load(module, options);
    if (!mixer) {
        state.SkipWithError("module does not load");
        return;
    }
    mixer->Start();
    std::vector<int16_t> buffer(2 * kBufferFrames);
    for (auto _ : state) {
        for (size_t done = 0; done < kRate; done += kBufferFrames) {
            const size_t frames = std::min(kBufferFrames, kRate - done);
            mixer->Render(buffer.data(), frames);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRate);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RegisterModule(const std::string& name, std::span<const std::byte> bytes) {
    benchmark::RegisterBenchmark(("MixOneSecond/" + name).c_str(), [bytes](
                                                                       benchmark::State& state) {
        MixOneSecond(state, bytes);
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Test modules of the channel counts the tracks use.
    static std::vector<std::vector<uint8_t>> made;  // outlives the benchmarks that read it
    for (int channels : {4, 8, 16, 18}) {
        made.push_back(vantrel::test::WriteXm(vantrel::test::ChordSong(0, channels)));
        RegisterModule("sine_chords_" + std::to_string(channels) + "ch",
                       std::as_bytes(std::span(made.back())));
    }
    const auto tracks = vantrel::assets::TrackModules();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].data == nullptr || tracks[i].size == 0) continue;  // song not written yet
        RegisterModule("track" + std::to_string(i + 1) + "_" + tracks[i].extension,
                       std::as_bytes(std::span(tracks[i].data, tracks[i].size)));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
