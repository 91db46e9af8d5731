/*
 * Estimates a key or a chord from 12 pitch-class weights. FindKey scores all 24 major and minor
 * keys by the Pearson correlation of the weights with a rotated profile, plus a small bonus for
 * tonics that open phrases in the bass. FindChord scores 36 triads with ChordFit. The naming
 * functions turn the results into text. The weighting constants in the unnamed namespace tune both
 * searches.
 */
#include "tools/songcheck/harmony.h"

#include <cmath>
#include <numeric>

namespace vantrel::songcheck {
namespace {

// Probe-tone ratings of each degree in a major and a minor context, tonic first.
constexpr PitchWeights kMajorProfile = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                        2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr PitchWeights kMinorProfile = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                        2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// The profile is rotated so that pitch class `tonic` reads degree 0: for tonic 9 (A), pitch class
// 9 reads profile[0]. Flat weights, including all zero, give sxx 0 and a result of 0.
double Correlation(const PitchWeights& weights, const PitchWeights& profile, int tonic) {
    const double mw = std::accumulate(weights.begin(), weights.end(), 0.0) / 12;
    const double mp = std::accumulate(profile.begin(), profile.end(), 0.0) / 12;
    double sxy = 0, sxx = 0, syy = 0;
    for (int pc = 0; pc < 12; ++pc) {
        const double x = weights[static_cast<size_t>(pc)] - mw;
        const double y = profile[static_cast<size_t>((pc - tonic + 12) % 12)] - mp;
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
    }
    return sxx > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// Intervals above the root of each triad quality.
constexpr std::array<int, 2> Upper(Quality q) {
    switch (q) {
        case Quality::kMinor:
            return {3, 7};
        case Quality::kDiminished:
            return {3, 6};
        default:
            return {4, 7};
    }
}

// A chord tone counts in full, a note outside the triad against it at half weight; the bass
// on the root tips a choice between triads that share two notes (Am and C over A).
constexpr double kOpeningWeight = 0.1;
constexpr double kOutsidePenalty = 0.5;
constexpr double kBassOnRoot = 0.3;
constexpr double kDiminishedHandicap =
    0.15;  // seldom the chord: mostly a seventh chord without its root

}  // namespace

// Strict > keeps the earlier candidate on ties, so C major wins among equal scores. The hint is
// the tonic's share of the opening weight times 0.1. best.fit stores the correlation without the
// hint.
Key FindKey(const PitchWeights& weights, const PitchWeights& openings) {
    const double opened = std::accumulate(openings.begin(), openings.end(), 0.0);
    Key best;
    best.fit = -2;
    double best_score = -2;
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (Mode mode : {Mode::kMajor, Mode::kMinor}) {
            const double r =
                Correlation(weights, mode == Mode::kMajor ? kMajorProfile : kMinorProfile, tonic);
            const double hint =
                opened > 0 ? kOpeningWeight * openings[static_cast<size_t>(tonic)] / opened : 0.0;
            if (r + hint > best_score) {
                best = {tonic, mode, r};
                best_score = r + hint;
            }
        }
    }
    // A fit of exactly 0, as with no notes, yields the default Key: C major with fit 0.
    if (best.fit == 0.0 || best.fit == -2) best = {};
    return best;
}

std::string PitchName(int pitch_class) {
    static const char* const kNames[] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                         "F#", "G",  "Ab", "A",  "Bb", "B"};
    // The double modulo maps negative classes too: -1 gives 11, "B".
    return kNames[((pitch_class % 12) + 12) % 12];
}

std::string KeyName(const Key& key) {
    return PitchName(key.tonic) + (key.mode == Mode::kMajor ? " major" : " minor");
}

// Example: weight 1 on each of C, E, G and 1 on D gives in 3 and total 4, so C major scores (3 -
// 0.5)/4 = 0.625. All bass weight on C adds 0.3. Roots must lie in 0..11.
double ChordFit(const Chord& chord, const PitchWeights& all, const PitchWeights& bass) {
    const double total = std::accumulate(all.begin(), all.end(), 0.0);
    const double bass_total = std::accumulate(bass.begin(), bass.end(), 0.0);
    if (total <= 0 || chord.quality == Quality::kNone) return 0.0;
    const auto upper = Upper(chord.quality);
    const double in = all[static_cast<size_t>(chord.root)] +
                      all[static_cast<size_t>((chord.root + upper[0]) % 12)] +
                      all[static_cast<size_t>((chord.root + upper[1]) % 12)];
    double fit = (in - kOutsidePenalty * (total - in)) / total;
    if (bass_total > 0) fit += kBassOnRoot * bass[static_cast<size_t>(chord.root)] / bass_total;
    if (chord.quality == Quality::kDiminished) fit -= kDiminishedHandicap;
    return fit;
}

Chord FindChord(const PitchWeights& all, const PitchWeights& bass) {
    // With no weight at all the result is the kNone chord. Otherwise ties keep the first tried,
    // with roots ascending and major before minor before diminished.
    if (std::accumulate(all.begin(), all.end(), 0.0) <= 0) return {};
    Chord best;
    double best_fit = -1e9;
    for (int root = 0; root < 12; ++root) {
        for (Quality q : {Quality::kMajor, Quality::kMinor, Quality::kDiminished}) {
            const double fit = ChordFit({root, q}, all, bass);
            if (fit > best_fit) {
                best_fit = fit;
                best = {root, q};
            }
        }
    }
    return best;
}

std::string ChordName(const Chord& chord) {
    switch (chord.quality) {
        case Quality::kNone:
            return "-";
        case Quality::kMinor:
            return PitchName(chord.root) + "m";
        case Quality::kDiminished:
            return PitchName(chord.root) + "dim";
        default:
            return PitchName(chord.root);
    }
}

std::string Numeral(const Chord& chord, int tonic) {
    static const char* const kDegrees[] = {"I",   "bII", "II",  "bIII", "III",  "IV",
                                           "#IV", "V",   "bVI", "VI",   "bVII", "VII"};
    if (chord.quality == Quality::kNone) return "-";
    // The degree is taken relative to the tonic, wrapped into 0..11, so root 2 over tonic 7 gives
    // "VII"? No: (2-7) wraps to 7, giving "V".
    std::string n = kDegrees[((chord.root - tonic) % 12 + 12) % 12];
    if (chord.quality == Quality::kMajor) return n;
    // Only 'I' and 'V' are lowered, so accidentals stay: a minor bVI gives "bvi" and a diminished
    // VII gives "viio".
    for (char& ch : n) {
        if (ch == 'I' || ch == 'V') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return chord.quality == Quality::kDiminished ? n + "o" : n;
}

}  // namespace vantrel::songcheck
