// vantrel-trackcheck [--disk] [--spectrogram DIR] MODULE...: prints a table of each module's
// length until the order list repeats, channels, peak, integrated loudness, loudness range,
// section dip, crest factor, stereo width, median spectral centroid and bandwidth, air, DC and
// the gap, level jump and click at the loop seam; with --spectrogram also draws DIR/NAME.png per
// module (sox). Exits with 1 (saying why) when a module breaks one of the disk's limits
// (track_stats.h) or the modules' loudness spreads too far, and with --disk (the modules are the
// whole disk) when they play too short a time together or sound too dull as a whole; 2 on a usage
// or file error.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/trackcheck/track_stats.h"

namespace {

constexpr const char* kUsage = "usage: vantrel-trackcheck [--disk] [--spectrogram DIR] MODULE...\n";
constexpr const char* kUnits =
    "peak dBFS; LUFS integrated (gated); LRA, dip, jump in LU; crest dB; air in dB above 11 kHz; "
    "width = side/mid energy; "
    "centroid, bandwidth in Hz (medians); DC of full scale; gap in s at the loop seam; click in "
    "dB against the song's 99th percentile above 4 kHz\n";

}  // namespace

int main(int argc, char** argv) {
    namespace tc = vantrel::trackcheck;
    namespace fs = std::filesystem;
    int first = 1;
    bool whole_disk = false;
    if (argc > first && std::string(argv[first]) == "--disk") {
        whole_disk = true;
        ++first;
    }
    fs::path picture_dir;
    if (argc > first && std::string(argv[first]) == "--spectrogram") {
        if (argc < first + 2) {
            std::cerr << kUsage;
            return 2;
        }
        picture_dir = argv[first + 1];
        first += 2;
        std::error_code ec;
        fs::create_directories(picture_dir, ec);
        if (ec) {
            std::cerr << picture_dir.string() << ": cannot make the folder: " << ec.message()
                      << '\n';
            return 2;
        }
    }
    if (argc <= first) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<tc::TrackStats> tracks;
    std::cout << tc::TableHeading() << '\n';
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << argv[i] << ": cannot open\n";
            return 2;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::string name = fs::path(argv[i]).filename().string();
        const std::string picture =
            picture_dir.empty() ? "" : (picture_dir / (name + ".png")).string();
        try {
            tracks.push_back(tc::Measure(name, bytes, picture));
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        std::cout << tc::Describe(tracks.back()) << '\n' << std::flush;
    }
    std::cout << kUnits;
    const std::vector<std::string> problems = tc::Problems(tracks, whole_disk);
    for (const std::string& p : problems) std::cerr << "FAIL " << p << '\n';
    if (problems.empty()) std::cout << "all " << tracks.size() << " modules pass\n";
    return problems.empty() ? 0 : 1;
}
