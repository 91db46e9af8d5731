// vantrel-trackcheck MODULE...: prints each module's title, length, channels, peak and RMS,
// and exits with 1 (saying why) when a module is too short, peaks too high, has a channel
// without notes, or when the modules' loudness spreads too far. 2 on a usage or file error.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/trackcheck/track_stats.h"

int main(int argc, char** argv) {
    namespace tc = vantrel::trackcheck;
    if (argc < 2) {
        std::cerr << "usage: vantrel-trackcheck MODULE...\n";
        return 2;
    }
    std::vector<tc::TrackStats> tracks;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << argv[i] << ": cannot open\n";
            return 2;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        try {
            tracks.push_back(
                tc::Measure(std::filesystem::path(argv[i]).filename().string(), bytes));
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        std::cout << tc::Describe(tracks.back()) << '\n';
    }
    const std::vector<std::string> problems = tc::Problems(tracks);
    for (const std::string& p : problems) std::cerr << "FAIL " << p << '\n';
    if (problems.empty()) std::cout << "all " << tracks.size() << " modules pass\n";
    return problems.empty() ? 0 : 1;
}
