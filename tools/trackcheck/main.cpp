// vantrel-trackcheck [--disk] [--spectrogram DIR] [--] MODULE... (options in any order): prints a
// table of each module's length until the order list repeats, channels, peak, integrated loudness,
// loudness range, section dip, crest factor, stereo width, median spectral centroid and bandwidth,
// air, DC and the gap, level jump and click at the loop seam; with --spectrogram also draws
// DIR/NAME.png per module (sox). Exits with 1 (saying why) when a module breaks one of the disk's
// limits (track_stats.h) or the modules' loudness spreads too far, and with --disk (the modules are
// the whole disk) when they play too short a time together or sound too dull as a whole; also with
// 1 when a module cannot be read ("file: what is wrong": a folder, a file too large); 2 on a usage
// error or when the picture folder cannot be made.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/trackcheck/track_stats.h"

namespace {

constexpr const char* kUsage =
    "usage: vantrel-trackcheck [--disk] [--spectrogram DIR] [--] MODULE...\n";
constexpr const char* kUnits =
    "peak dBFS; LUFS integrated (gated); LRA, dip, jump in LU; crest dB; air in dB above 11 kHz; "
    "width = side/mid energy; "
    "centroid, bandwidth in Hz (medians); DC of full scale; gap in s at the loop seam; click in "
    "dB against the song's 99th percentile above 4 kHz\n";

// The largest module read: far above any tracker module (the disk's are about 0.3 MB), and small
// enough that reading a wrong file, or an endless one such as /dev/zero, stays cheap.
constexpr std::streamsize kMaxModuleBytes = 64 << 20;

// The bytes of the module file `path`, or an empty vector with `error` set to what is wrong.
std::vector<uint8_t> ReadModule(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        error = "is a directory";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return {};
    }
    // Read in pieces up to one byte past the limit: that tells a file too large (or endless)
    // without reading all of it.
    std::vector<uint8_t> bytes;
    char piece[1 << 16];
    try {
        while (bytes.size() <= static_cast<size_t>(kMaxModuleBytes) && in) {
            in.read(piece, sizeof piece);
            bytes.insert(bytes.end(), piece, piece + in.gcount());
        }
    } catch (const std::exception&) {
        in.setstate(std::ios::badbit);  // the stream's buffer throws on some read errors
    }
    if (in.bad()) {
        error = "cannot read";
        return {};
    }
    if (bytes.size() > static_cast<size_t>(kMaxModuleBytes)) {
        error =
            "too large: a module holds at most " + std::to_string(kMaxModuleBytes >> 20) + " MiB";
        return {};
    }
    return bytes;
}

// What the command line asks for; `error` is set when it cannot be understood.
struct Options {
    bool whole_disk = false;
    std::filesystem::path picture_dir;  // empty: no spectrograms
    std::vector<std::string> modules;
    std::string error;
};

// The options may come in any order, before, between or after the modules; "--" ends them, so
// that a module whose name starts with "--" can still be named.
Options ReadOptions(int argc, char** argv) {
    Options options;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (ended || arg.rfind("--", 0) != 0) {
            options.modules.push_back(arg);
        } else if (arg == "--") {
            ended = true;
        } else if (arg == "--disk") {
            options.whole_disk = true;
        } else if (arg == "--spectrogram") {
            if (i + 1 == argc) {
                options.error = "--spectrogram needs a folder";
                return options;
            }
            options.picture_dir = argv[++i];
        } else {
            options.error = "unknown option " + arg;
            return options;
        }
    }
    if (options.modules.empty()) options.error = "no module named";
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    namespace tc = vantrel::trackcheck;
    namespace fs = std::filesystem;
    const Options options = ReadOptions(argc, argv);
    if (!options.error.empty()) {
        std::cerr << "vantrel-trackcheck: " << options.error << '\n' << kUsage;
        return 2;
    }
    if (!options.picture_dir.empty()) {
        std::error_code ec;
        fs::create_directories(options.picture_dir, ec);
        if (ec) {
            std::cerr << options.picture_dir.string()
                      << ": cannot make the folder: " << ec.message() << '\n';
            return 2;
        }
    }
    std::vector<tc::TrackStats> tracks;
    std::cout << tc::TableHeading() << '\n';
    for (const std::string& path : options.modules) {
        std::string error;
        const std::vector<uint8_t> bytes = ReadModule(path, error);
        if (!error.empty()) {
            std::cerr << path << ": " << error << '\n';
            return 1;
        }
        const std::string name = fs::path(path).filename().string();
        const std::string picture =
            options.picture_dir.empty() ? "" : (options.picture_dir / (name + ".png")).string();
        try {
            tracks.push_back(tc::Measure(name, bytes, picture));
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        std::cout << tc::Describe(tracks.back()) << '\n' << std::flush;
    }
    std::cout << kUnits;
    const std::vector<std::string> problems = tc::Problems(tracks, options.whole_disk);
    for (const std::string& p : problems) std::cerr << "FAIL " << p << '\n';
    if (problems.empty()) std::cout << "all " << tracks.size() << " modules pass\n";
    return problems.empty() ? 0 : 1;
}
