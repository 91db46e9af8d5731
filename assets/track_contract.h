// What each track's module keeps whatever else its song changes: its format, its channel count
// and its frequency table. The songs are free to change everything else;
// a change here is a change of the disk's contract. Track n (1-based) is element n - 1.
// Constant data; any thread.
#pragma once

#include <array>
#include <string_view>

#include "assets/track_count.h"

namespace vantrel::assets {

struct TrackContract {
    std::string_view format;  // "xm" or "it", as the module's file name ends
    int channels;             // XM: the header's count; IT: the channels enabled
    bool linear_frequencies;  // the linear table (XM) or linear slides (IT), else Amiga
};

inline constexpr std::array<TrackContract, kTrackCount> kTrackContracts{{
    {"xm", 8, true},
    {"it", 11, true},
    {"xm", 16, true},
    {"xm", 16, true},
    {"xm", 18, true},
    {"xm", 16, true},
    {"xm", 16, true},
    {"xm", 4, true},
    {"xm", 4, true},
    {"xm", 4, true},
    {"xm", 4, false},
    {"xm", 4, true},
    {"xm", 4, true},
    {"xm", 4, true},
}};

}  // namespace vantrel::assets
