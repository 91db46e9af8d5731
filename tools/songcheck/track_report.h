// What the song check reads from one song source: tempo, metre, key, the chords bar by bar and
// the progressions that recur, how literally the lead repeats itself, where the drums rest,
// whether the key is lifted late, and a letter plan of its four-bar blocks. Bars are counted
// from the first row of the order list as it plays. Pure functions of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/songcheck/harmony.h"
#include "tools/songcheck/roles.h"

namespace vantrel::songcheck {

// A four-bar chord sequence starting on a bar that is a multiple of four, and how often it
// comes. Bars are separated by " | ", two chords in a bar by a space.
struct Progression {
    std::string chords;    // "Am | F | C | G"
    std::string numerals;  // against the song's key: "i | bVI | bIII | bVII"
    int count = 0;
};

struct DrumlessStretch {
    int first_bar = 0;  // from 0
    int bars = 0;
};

struct TrackReport {
    std::string name;  // the file name it is reported under
    std::string title;
    Roles roles;
    int bars = 0;      // whole and partial bars as played
    double bpm = 0.0;  // beats of four rows a minute, the median over the bars
    Key key;           // from the lead and bass lines
    Key first_third_key, last_third_key;
    int late_lift = 0;  // 2 or 5 semitones when the last third's key is a tone or a fourth up
    std::vector<std::string> bar_chords;    // one entry per bar: "Am" or "Em D"
    double two_chord_bars = 0.0;            // share of bars with two chords
    std::vector<Progression> progressions;  // the ones heard at least twice, most frequent first
    double literal4 = 0.0, literal8 = 0.0;  // share of 4- and 8-bar lead chunks heard before
    int chunks4 = 0, chunks8 = 0;           // chunks in which the lead plays
    std::vector<DrumlessStretch> drumless;  // runs of at least kDrumlessBars bars
    bool late_drumless = false;             // one of them has kDrumlessBars bars in the second half
    std::string plan;                       // a letter per four-bar block; lower case when drumless
};

constexpr int kBeatRows = 4;
constexpr int kDrumlessBars = 8;

// Throws modwriter::SongError when the song does not parse or declares no roles.
TrackReport Analyse(std::string_view name, std::string_view text);

std::string Metre(int bar_rows);                 // "4/4", "3/4 or 6/8", "20 rows"
std::string Describe(const TrackReport& track);  // a few lines for a reader

}  // namespace vantrel::songcheck
