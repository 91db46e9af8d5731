// Arbitrary text into the song compiler: parse, synthesise, write, all in memory. A source
// either compiles to a module that starts with its format's signature or is refused with a
// SongError; any other exception, crash or sanitizer report is a fault. The synthesiser's work
// grows with the sample lengths a source asks for (up to minutes of audio), so sources that ask
// for more than a few seconds in all are only parsed: the fuzzer should hunt faults, not wait.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tools/modwriter/song_compiler.h"
#include "tools/modwriter/song_parser.h"
#include "tools/modwriter/synth.h"

namespace {

using vantrel::modwriter::Format;
using vantrel::modwriter::Song;

constexpr double kSynthesisBudgetFrames = 1 << 20;

double RequestedFrames(const Song& song) {
    double frames = 0;
    for (const auto& instrument : song.instruments)
        for (const auto& recipe : instrument.recipes) frames += recipe.rate * recipe.length;
    return frames;
}

bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Song song = vantrel::modwriter::ParseSong(text);
        if (RequestedFrames(song) > kSynthesisBudgetFrames) return 0;
        vantrel::modwriter::SynthesiseInstruments(song);
        const std::vector<uint8_t> bytes = vantrel::modwriter::WriteModule(song);
        const bool signed_ok = song.format == Format::kXm ? StartsWith(bytes, "Extended Module: ")
                                                          : StartsWith(bytes, "IMPM");
        if (!signed_ok) std::abort();
    } catch (const vantrel::modwriter::SongError&) {
        // A refused source: the compiler's ordinary answer to a fault.
    }
    return 0;
}
