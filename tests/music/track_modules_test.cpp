// Every embedded module keeps its track's contract (format, channel count, frequency table),
// read straight from the module headers; the IT stores its samples compressed, in both depths.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/track_contract.h"
#include "music/track_table.h"

namespace vantrel::music {
namespace {

uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const unsigned char* p) {
    return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16;
}

// Every sample of an IT module is stored compressed; reports which bit depths occur.
void CheckItSamples(const assets::EmbeddedModule& module, bool& has8, bool& has16) {
    const unsigned char* bytes = module.data;
    const int orders = Le16(bytes + 0x20), instruments = Le16(bytes + 0x22),
              samples = Le16(bytes + 0x24);
    ASSERT_GT(samples, 0);
    const std::size_t table = 0xC0 + orders + 4 * instruments;
    ASSERT_LE(table + 4 * samples, module.size);
    for (int i = 0; i < samples; ++i) {
        const uint32_t at = Le32(bytes + table + 4 * i);
        ASSERT_LE(at + 0x50, module.size);
        ASSERT_EQ(std::memcmp(bytes + at, "IMPS", 4), 0);
        const unsigned char flags = bytes[at + 0x12];
        if ((flags & 1) == 0) continue;  // a header without sample data
        EXPECT_NE(flags & 8, 0) << "sample " << i + 1 << " is not compressed";
        ((flags & 2) != 0 ? has16 : has8) = true;
    }
}

TEST(TrackModulesTest, EveryTrackKeepsItsContract) {
    TrackTable tracks;
    for (int track = 1; track <= kTrackCount; ++track) {
        SCOPED_TRACE(track);
        const assets::TrackContract& want = assets::kTrackContracts[track - 1];
        const assets::EmbeddedModule module = tracks.Module(track);
        ASSERT_NE(module.data, nullptr) << "no module for this track";
        ASSERT_EQ(module.extension, want.format);
        const unsigned char* bytes = module.data;
        if (want.format == "xm") {
            ASSERT_GT(module.size, 80u);
            EXPECT_EQ(std::memcmp(bytes, "Extended Module: ", 17), 0);
            EXPECT_EQ(Le16(bytes + 58), 0x0104);
            EXPECT_EQ(Le16(bytes + 68), want.channels);
            EXPECT_EQ((Le16(bytes + 74) & 1) != 0, want.linear_frequencies);
        } else {
            ASSERT_GT(module.size, 0xC0u);
            EXPECT_EQ(std::memcmp(bytes, "IMPM", 4), 0);
            EXPECT_NE(Le16(bytes + 0x2C) & 4, 0) << "instrument mode";
            EXPECT_EQ((Le16(bytes + 0x2C) & 8) != 0, want.linear_frequencies);
            // A channel is enabled when its pan entry lacks the disabled bit (128 and up).
            int enabled = 0;
            for (int c = 0; c < 64; ++c) enabled += bytes[0x40 + c] < 128;
            EXPECT_EQ(enabled, want.channels);
            bool has8 = false, has16 = false;
            CheckItSamples(module, has8, has16);
            EXPECT_TRUE(has8 && has16) << "both 8-bit and 16-bit samples";
        }
    }
}

}  // namespace
}  // namespace vantrel::music
