// Keys and chords from weighted pitch classes (index 0 = C). A key is found by correlating the
// weights with the major and minor key profiles of listening experiments; a chord by matching
// triads, with the bass note's weight deciding between triads that share two notes.
// Pure functions.
#pragma once

#include <array>
#include <string>

namespace vantrel::songcheck {

using PitchWeights = std::array<double, 12>;

enum class Mode { kMajor, kMinor };

struct Key {
    int tonic = 0;  // pitch class
    Mode mode = Mode::kMajor;
    double fit = 0.0;  // correlation with the profile, -1..1; 0 with no notes
    bool operator==(const Key& o) const { return tonic == o.tonic && mode == o.mode; }
};

// `openings`, when given, weighs the bass notes that open the phrases: a key whose tonic
// opens more of them gains up to `kOpeningWeight` on its correlation.
Key FindKey(const PitchWeights& weights, const PitchWeights& openings = {});
std::string KeyName(const Key& key);  // "C minor", "F# major"

enum class Quality { kNone, kMajor, kMinor, kDiminished };

struct Chord {
    int root = 0;
    Quality quality = Quality::kNone;  // kNone: nothing sounds
    bool operator==(const Chord& o) const {
        return quality == o.quality && (quality == Quality::kNone || root == o.root);
    }
    bool operator!=(const Chord& o) const { return !(*this == o); }
};

// `bass` holds the bass line's own weights within the same span. The fit is higher the more of
// the weight lies on the chord's notes, and when the bass sits on its root.
Chord FindChord(const PitchWeights& all, const PitchWeights& bass);
double ChordFit(const Chord& chord, const PitchWeights& all, const PitchWeights& bass);
std::string ChordName(const Chord& chord);           // "Am", "F#", "Bdim", "-"
std::string Numeral(const Chord& chord, int tonic);  // "i", "bVI", "V", "viio"
std::string PitchName(int pitch_class);              // "C", "C#", "Eb", ...

}  // namespace vantrel::songcheck
