// The disk's tracks side by side: a table of tempo, metre, key, lift, literal lead repeats,
// late drumless stretch, main progression and plan, what the tracks share, and the bounds the
// disk is held to. A bound can be left out of the verdict (reported, never failed) by its name.
// Pure functions.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/songcheck/track_report.h"

namespace vantrel::songcheck {

constexpr int kMaxTracksPerKey = 2;
constexpr int kMinTracksOutsideFourFour = 3;
constexpr double kSlowBpm = 95.0, kFastBpm = 150.0;
constexpr int kMinSlowTracks = 3, kMinFastTracks = 2;
constexpr double kMaxLiteral8 = 0.25;
constexpr int kMaxLateDrumless = 5;
constexpr int kMaxLateLifts = 4;
constexpr int kMaxTracksPerProgression = 2;

struct Bound {
    std::string name;  // what --report-only takes: keys, metre, slow, fast, repeats, ...
    std::string rule;  // the bound in words
    std::string measured;
    bool holds = true;
    bool enforced = true;  // false: reported only
};

// The bounds that concern each track alone (its literal repeats) are always judged; with
// `whole_disk` also those over the set. Names in `report_only` are judged but never fail.
std::vector<Bound> Judge(const std::vector<TrackReport>& tracks, bool whole_disk,
                         const std::set<std::string>& report_only);

// The names of the bounds that can fail, for checking a command line. The shared main
// progressions and plans are reported only: chords and plans read from notes are estimates.
std::vector<std::string> BoundNames();

std::string DiskTable(const std::vector<TrackReport>& tracks);
std::string Shared(const std::vector<TrackReport>& tracks);
std::string Verdict(const std::vector<Bound>& bounds);

}  // namespace vantrel::songcheck
