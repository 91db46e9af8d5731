// The 14 tracks of the disk: their menu lines, their embedded modules, and the menu cursor.
// Track numbers run 1 to 14 in menu order. Main thread only; the data are constant for the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/embedded.h"

namespace vantrel::music {

inline constexpr int kTrackCount = assets::kTrackCount;
inline constexpr int kMenuLineLength = 36;

class TrackTable {
  public:
    // Stores the 14 menu lines (track 1 first) and puts the cursor on track 1.
    void InitTrackTable();

    const std::string& MenuLine(int track) const { return MenuLines[track - 1]; }
    // The parts of track n's menu line: the title before the dot leader, and the composer's
    // handle inside the closing parentheses.
    std::string_view Title(int track) const;
    std::string_view Composer(int track) const;
    // Track n's embedded module; an empty module for numbers outside 1 to 14.
    assets::EmbeddedModule Module(int track) const;

    std::array<std::string, kTrackCount> MenuLines;
    int32_t SelectedTrack = 1;
};

}  // namespace vantrel::music
