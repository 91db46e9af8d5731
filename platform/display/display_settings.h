// The display-mode facility: a numbered list of display modes, a temporary change to one of
// them, and the return to the registry mode (the desktop's own). Main thread only.
#pragma once

#include <cstdint>

namespace vantrel::display {

// Which fields of a change request are set.
inline constexpr uint32_t kFieldBitsPerPel = 0x40000;
inline constexpr uint32_t kFieldPelsWidth = 0x80000;
inline constexpr uint32_t kFieldPelsHeight = 0x100000;
// The change is temporary and leaves the stored desktop settings alone.
inline constexpr uint32_t kChangeFullScreen = 4;
inline constexpr int32_t kChangeSuccessful = 0;
inline constexpr int32_t kChangeFailed = -1;

struct DisplayModeRecord {
    uint32_t size = sizeof(DisplayModeRecord);
    uint32_t driver_extra = 0;
    uint32_t fields = 0;
    uint32_t bits_per_pel = 0;
    uint32_t pels_width = 0;
    uint32_t pels_height = 0;
    uint32_t display_frequency = 0;
    uint32_t display_flags = 0;
};

class DisplaySettings {
  public:
    virtual ~DisplaySettings() = default;
    // Fills `mode` with listed mode number `mode_number`; false past the end of the list.
    virtual bool EnumDisplaySettings(uint32_t mode_number, DisplayModeRecord& mode) = 0;
    // Changes to `mode` (only the fields it names); a null mode with flags 0 returns to the
    // registry mode. kChangeSuccessful or a failure code.
    virtual int32_t ChangeDisplaySettings(const DisplayModeRecord* mode, uint32_t flags) = 0;
};

}  // namespace vantrel::display
