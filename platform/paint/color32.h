// 32-bit pixels of the paint layer: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7, so
// that a pixel's bytes lie in memory as blue, green, red, alpha. Plain values, no state.
#pragma once

#include <cstdint>

namespace vantrel::paint {

using Color32 = std::uint32_t;

constexpr Color32 Color32FromArgb(std::uint8_t alpha, std::uint8_t red, std::uint8_t green,
                                  std::uint8_t blue) {
    return Color32{alpha} << 24 | Color32{red} << 16 | Color32{green} << 8 | Color32{blue};
}

// An opaque pixel from a #RRGGBB value written as 0xRRGGBB.
constexpr Color32 OpaqueColor(std::uint32_t rrggbb) {
    return 0xFF000000u | (rrggbb & 0xFFFFFFu);
}

inline constexpr Color32 kOpaqueBlack = OpaqueColor(0x000000);
inline constexpr Color32 kOpaqueWhite = OpaqueColor(0xFFFFFF);

constexpr std::uint8_t AlphaOf(Color32 c) {
    return static_cast<std::uint8_t>(c >> 24);
}
constexpr std::uint8_t RedOf(Color32 c) {
    return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t GreenOf(Color32 c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t BlueOf(Color32 c) {
    return static_cast<std::uint8_t>(c);
}

}  // namespace vantrel::paint
