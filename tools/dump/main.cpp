// vantrel-dump: writes what the music disk carries and computes, without a window or a sound
// device, so that tests and people can look at it.
//
//   vantrel-dump assets DIR    the embedded modules and menu lines, the seven images and the
//                              scroll text
//   vantrel-dump frames DIR --frames N[,N...] [--select T]
//                              the back buffer right after frame N (0 = the first frame after
//                              start-up), with the menu cursor on track T (from 1, default 1)
//   vantrel-dump icon SIZE FILE
//                              the program's icon, SIZE x SIZE pixels (16 to 1024), as a PNG
//   vantrel-dump ico FILE SIZE...
//                              the program's icon as a Windows .ico with the given sizes (16
//                              to 256)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/images/program_icon.h"
#include "music/track_table.h"
#include "tools/dump/dump_assets.h"
#include "tools/dump/dump_frames.h"
#include "tools/dump/dump_icon.h"
#include "tools/dump/dump_images.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: vantrel-dump assets DIR\n"
                 "       vantrel-dump frames DIR --frames N[,N...] [--select T]\n"
                 "       vantrel-dump icon SIZE FILE\n"
                 "       vantrel-dump ico FILE SIZE...\n");
    return 2;
}

// A whole number from min to max, or false.
bool ParseNumber(const std::string& text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && value >= min && value <= max;
}

int Frames(int argc, char** argv) {
    std::vector<long> frames;
    long select = 1;
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (option == "--frames") {
            std::size_t start = 0;
            while (start <= value.size()) {
                std::size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                long frame = 0;
                if (!ParseNumber(value.substr(start, comma - start), 0, 1'000'000'000, frame)) {
                    std::fprintf(stderr, "vantrel-dump: bad frame number in '%s'\n", value.c_str());
                    return 2;
                }
                frames.push_back(frame);
                start = comma + 1;
            }
        } else if (option == "--select") {
            if (!ParseNumber(value, 1, vantrel::music::kTrackCount, select)) {
                std::fprintf(stderr, "vantrel-dump: --select takes a track from 1 to %d\n",
                             vantrel::music::kTrackCount);
                return 2;
            }
        } else {
            return Usage();
        }
    }
    if (frames.empty()) return Usage();
    return vantrel::dump::DumpFrames(argv[2], frames, static_cast<int>(select)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "assets") == 0 && argc == 3) {
        return vantrel::dump::DumpAssets(argv[2]) && vantrel::dump::DumpImages(argv[2]) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "frames") == 0 && argc >= 3) return Frames(argc, argv);
    if (std::strcmp(argv[1], "icon") == 0 && argc == 4) {
        long size = 0;
        if (!ParseNumber(argv[2], vantrel::assets::kMinIconSize, vantrel::assets::kMaxIconSize,
                         size)) {
            std::fprintf(stderr, "vantrel-dump: the icon size runs from %d to %d\n",
                         vantrel::assets::kMinIconSize, vantrel::assets::kMaxIconSize);
            return 2;
        }
        return vantrel::dump::DumpIcon(static_cast<int>(size), argv[3]) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "ico") == 0 && argc >= 4) {
        std::vector<int> sizes;
        for (int i = 3; i < argc; ++i) {
            long size = 0;
            if (!ParseNumber(argv[i], vantrel::assets::kMinIconSize,
                             vantrel::dump::kMaxWindowsIconSize, size)) {
                std::fprintf(stderr, "vantrel-dump: a Windows icon's sizes run from %d to %d\n",
                             vantrel::assets::kMinIconSize, vantrel::dump::kMaxWindowsIconSize);
                return 2;
            }
            sizes.push_back(static_cast<int>(size));
        }
        return vantrel::dump::DumpWindowsIcon(sizes, argv[2]) ? 0 : 1;
    }
    return Usage();
}
