// The data the program carries inside itself: the compiled track modules, in track order, and
// the menu text. All of it is constant for the whole run; sizes are exact file sizes in bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "assets/track_count.h"

namespace vantrel::assets {

struct EmbeddedModule {
    const unsigned char* data;
    std::size_t size;       // the module file's exact length
    const char* extension;  // "xm" or "it"

    std::span<const std::byte> Bytes() const { return std::as_bytes(std::span(data, size)); }
};

// Track n (1-based) is element n - 1.
std::span<const EmbeddedModule, kTrackCount> TrackModules();

// The menu lines, track 1 first, each ended by a line feed.
std::string_view MenuText();

}  // namespace vantrel::assets
