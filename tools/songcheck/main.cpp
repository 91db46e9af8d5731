// vantrel-songcheck [--disk] [--report-only BOUND]... SONG...: reads song sources as the
// compiler does and prints per song its tempo, metre, key, chords, main progressions, literal
// lead repeats, drumless stretches and late key lift; with --disk (the songs are the whole
// disk, in menu order) also a table of the tracks, what they share and the disk's bounds.
// Exits with 1 when a song cannot be read, declares no roles, or breaks a bound that is not
// reported only; 2 on a usage or file error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/modwriter/song.h"
#include "tools/modwriter/song_compiler.h"
#include "tools/songcheck/disk_report.h"
#include "tools/songcheck/track_report.h"

namespace {

constexpr const char* kUsage =
    "usage: vantrel-songcheck [--disk] [--report-only BOUND]... SONG...\n";

// Reads at most `limit` bytes, so a file that is no song cannot be read forever.
std::optional<std::string> ReadSource(const std::string& path, size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    bool failed = false;
    while (text.size() < limit) {
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    namespace sc = vantrel::songcheck;
    bool whole_disk = false;
    std::set<std::string> report_only;
    std::vector<std::string> files;
    const std::vector<std::string> names = sc::BoundNames();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--disk") {
            whole_disk = true;
        } else if (arg == "--report-only") {
            if (i + 1 >= argc ||
                std::find(names.begin(), names.end(), argv[i + 1]) == names.end()) {
                std::cerr << "--report-only takes one of:";
                for (const std::string& n : names) std::cerr << ' ' << n;
                std::cerr << '\n' << kUsage;
                return 2;
            }
            report_only.insert(argv[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "unknown option " << arg << '\n' << kUsage;
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    std::vector<sc::TrackReport> tracks;
    bool unreadable = false;
    for (const std::string& path : files) {
        const std::optional<std::string> text =
            ReadSource(path, vantrel::modwriter::kMaxSourceBytes + 1);
        if (!text) {
            std::cerr << path << ": cannot read: " << std::strerror(errno) << '\n';
            return 2;
        }
        if (text->size() > vantrel::modwriter::kMaxSourceBytes) {
            std::cerr << path << ": larger than a song source may be\n";
            return 2;
        }
        const std::string name = std::filesystem::path(path).filename().string();
        try {
            tracks.push_back(sc::Analyse(name, *text));
        } catch (const vantrel::modwriter::SongError& e) {
            std::cerr << path;
            if (e.line() > 0) std::cerr << ':' << e.line();
            std::cerr << ": " << e.what() << '\n';
            unreadable = true;
            continue;
        }
        std::cout << sc::Describe(tracks.back()) << '\n' << std::flush;
    }
    if (whole_disk) std::cout << sc::DiskTable(tracks) << '\n' << sc::Shared(tracks) << '\n';
    const std::vector<sc::Bound> bounds = sc::Judge(tracks, whole_disk, report_only);
    std::cout << sc::Verdict(bounds);
    const bool fails = std::any_of(bounds.begin(), bounds.end(),
                                   [](const sc::Bound& b) { return b.enforced && !b.holds; });
    if (unreadable) std::cerr << "FAIL some songs could not be read (above)\n";
    if (!fails && !unreadable) std::cout << "all " << tracks.size() << " songs pass\n";
    return fails || unreadable ? 1 : 0;
}
