// What the library's mixing costs: one second of 44100 Hz stereo rendered through the same path
// as the audio callback (ModuleMixer::Render in device-sized buffers), and what a load costs
// the caller (decoding the module). One benchmark of each per module:
// the test modules' chords, and every track the program embeds. The "realtime" counter says
// how many seconds of music one second of one core mixes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "music/load_flags.h"
#include "platform/audio/module_mixer.h"
#include "tests/audio/song_fixtures.h"

namespace {

using vantrel::audio::ModuleMixer;

constexpr int kRate = 44100;
constexpr size_t kBufferFrames = 4096;  // what the library's device asks for per callback
const vantrel::audio::MixerOptions kProgramOptions =
    vantrel::audio::MixerOptions::FromLoadFlags(vantrel::music::kLoadFlags, kRate);

void MixOneSecond(benchmark::State& state, std::span<const std::byte> module) {
    // As the program loads its tracks: ramped, and looped so that the song never runs out.
    std::unique_ptr<ModuleMixer> mixer = ModuleMixer::Load(module, kProgramOptions);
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

// What a switch to the module costs the caller: decoding it as the library's load does.
void Load(benchmark::State& state, std::span<const std::byte> module) {
    for (auto _ : state) {
        std::unique_ptr<ModuleMixer> mixer = ModuleMixer::Load(module, kProgramOptions);
        if (!mixer) {
            state.SkipWithError("module does not load");
            return;
        }
        benchmark::DoNotOptimize(mixer.get());
    }
}

void RegisterModule(const std::string& name, std::span<const std::byte> bytes) {
    benchmark::RegisterBenchmark(("MixOneSecond/" + name).c_str(), [bytes](
                                                                       benchmark::State& state) {
        MixOneSecond(state, bytes);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Load/" + name).c_str(), [bytes](benchmark::State& state) {
        Load(state, bytes);
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // The test modules' four sine voices, the floor under the tracks' 4 to 18 channels.
    static const std::vector<uint8_t> chords = vantrel::test::FixtureModule("chords");
    RegisterModule("sine_chords_4ch", std::as_bytes(std::span(chords)));
    const auto tracks = vantrel::assets::TrackModules();
    for (size_t i = 0; i < tracks.size(); ++i) {
        RegisterModule("track" + std::to_string(i + 1) + "_" + tracks[i].extension,
                       tracks[i].Bytes());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
