// vantrel-outside-modules DIR...: plays modules this project did not write through the audio
// library. Every file under the folders that starts like an XM, IT, S3M or MOD module must load
// through VANTREL_MusicLoad and start playing, and must mix ten seconds of sound that is not
// silence along the mixing path the library's load uses. Then each is cut short at a handful of
// lengths and handed over from a copy that ends right at an inaccessible page: a load may
// accept or refuse it, but must not crash or read a byte past the length it was given, and what
// loads must mix. Prints one line per module; exit code 1 when any check fails or no module is
// found in a folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/load_flags.h"
#include "platform/audio/module_mixer.h"
#include "platform/audio/vantrel.h"
#include "tests/audio/guarded_bytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

constexpr int kRate = 44100;
constexpr size_t kBufferFrames = 1024;
constexpr uint64_t kLargestModule = 16u << 20;

std::optional<std::string> ModuleFormat(const Bytes& b) {
    const auto at = [&](size_t offset, const char* text) {
        const size_t n = std::strlen(text);
        return b.size() >= offset + n && std::memcmp(b.data() + offset, text, n) == 0;
    };
    if (at(0, "Extended Module: ")) return "XM";
    if (at(0, "IMPM")) return "IT";
    if (at(44, "SCRM")) return "S3M";
    for (const char* tag : {"M.K.", "M!K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN"})
        if (at(1080, tag)) return "MOD";
    return std::nullopt;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

int32_t LibraryLoad(std::span<const std::byte> bytes) {
    return VANTREL_MusicLoad(-1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0,
                             vantrel::music::kLoadFlags);
}

// Mixes `seconds` of the module as the library would after a load with the program's flags.
// The loudest sample, or nothing when the bytes do not load.
std::optional<int> MixPeak(std::span<const std::byte> bytes, int seconds) {
    const auto mixer = vantrel::audio::ModuleMixer::Load(
        bytes, vantrel::audio::MixerOptions::FromLoadFlags(vantrel::music::kLoadFlags, kRate));
    if (!mixer) return std::nullopt;
    mixer->Start();
    std::vector<int16_t> buffer(2 * kBufferFrames);
    int peak = 0;
    for (size_t mixed = 0; mixed < static_cast<size_t>(seconds) * kRate; mixed += kBufferFrames) {
        mixer->Render(buffer.data(), kBufferFrames);
        for (int16_t s : buffer) peak = std::max(peak, std::abs(int{s}));
    }
    return peak;
}

std::vector<size_t> CutLengths(size_t size) {
    std::vector<size_t> cuts = {0,    1,        17,       64,       336,          1084,
                                4096, size / 8, size / 4, size / 2, size * 3 / 4, size - 1};
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](size_t n) { return n >= size; }),
               cuts.end());
    return cuts;
}

// True when every check passed for this module.
bool CheckModule(const fs::path& path, const Bytes& bytes, const std::string& format) {
    std::string problems;
    {
        const vantrel::test::GuardedBytes whole{std::span<const std::byte>(bytes)};
        if (LibraryLoad(whole.bytes()) == 0) problems += " library-load-refused";
        if (VANTREL_MusicPlay() == 0) problems += " does-not-play";
    }
    const std::optional<int> peak = MixPeak(bytes, 10);
    if (!peak) problems += " mixer-refused";
    if (peak && *peak == 0) problems += " silent";

    int cut_loaded = 0;
    const std::vector<size_t> cuts = CutLengths(bytes.size());
    for (size_t length : cuts) {
        const vantrel::test::GuardedBytes cut(std::span<const std::byte>(bytes).first(length));
        const bool library_loaded = LibraryLoad(cut.bytes()) != 0;
        const bool mixed = MixPeak(cut.bytes(), 1).has_value();
        // The library and its mixing path judge the same bytes the same way.
        if (library_loaded != mixed) problems += " cut-" + std::to_string(length) + "-disagrees";
        cut_loaded += library_loaded ? 1 : 0;
    }
    VANTREL_MusicFree();
    std::printf("%s %s %s: %zu bytes, peak %d in 10 s; %d of %zu cut copies load%s\n",
                problems.empty() ? "ok  " : "FAIL", format.c_str(), path.string().c_str(),
                bytes.size(), peak.value_or(0), cut_loaded, cuts.size(), problems.c_str());
    std::fflush(stdout);
    return problems.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantrel-outside-modules DIR...\n");
        return 2;
    }
    // Nothing is heard: SDL's dummy driver consumes the sound in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (VANTREL_Init(-1, kRate, 0) == 0) {
        std::fprintf(stderr, "the audio library did not start\n");
        return 1;
    }
    bool ok = true;
    int modules = 0;
    for (int i = 1; i < argc; ++i) {
        int found = 0;
        std::error_code error;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(argv[i], error))
            if (entry.is_regular_file() && entry.file_size() <= kLargestModule)
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const Bytes bytes = ReadFile(file);
            const auto format = ModuleFormat(bytes);
            if (!format) continue;
            ++found;
            ok = CheckModule(file, bytes, *format) && ok;
        }
        if (found == 0) {
            std::printf("FAIL no module under %s\n", argv[i]);
            ok = false;
        }
        modules += found;
    }
    VANTREL_Free();
    std::printf("%d modules, %s\n", modules, ok ? "all passed" : "some failed");
    return ok ? 0 : 1;
}
