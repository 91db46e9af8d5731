#include "tools/songcheck/track_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "tools/modwriter/song_parser.h"
#include "tools/songcheck/timeline.h"

namespace vantrel::songcheck {
namespace {

using modwriter::Song;
using modwriter::Wave;

// Drum models, noise and pitch sweeps play as rendered rather than at the note's pitch.
bool UnpitchedSound(const modwriter::Instrument& instrument) {
    for (const modwriter::SampleRecipe& r : instrument.recipes) {
        switch (r.wave) {
            case Wave::kKick:
            case Wave::kSnare:
            case Wave::kMetal:
            case Wave::kClap:
            case Wave::kTom:
            case Wave::kNoise:
                return true;
            default:
                if (r.sweep_from > 0) return true;
        }
    }
    return false;
}

// Per instrument number: whether it is percussion. An instrument is when its sound is
// unpitched, or when it only ever plays on the drum channels (found metal, tuned cans).
std::vector<bool> PercussionInstruments(const Song& song, const Timeline& t, const Roles& roles) {
    std::vector<bool> percussion(song.instruments.size() + 1, false);
    std::vector<bool> elsewhere(song.instruments.size() + 1, false);
    const auto is_drum_channel = [&](int c) {
        return std::find(roles.drums.begin(), roles.drums.end(), c) != roles.drums.end();
    };
    for (const PlayedNote& n : t.notes) {
        if (n.instrument > 0 && n.instrument < static_cast<int>(elsewhere.size()) &&
            !is_drum_channel(n.channel)) {
            elsewhere[static_cast<size_t>(n.instrument)] = true;
        }
    }
    for (size_t i = 1; i < percussion.size(); ++i) {
        percussion[i] = UnpitchedSound(song.instruments[i - 1]) || !elsewhere[i];
    }
    return percussion;
}

constexpr double kBassWeight = 1.5;

struct Span {
    int first = 0, end = 0;  // rows
};

// Rows of the note that fall in the span.
int Overlap(const PlayedNote& n, Span s) {
    return std::max(0, std::min(n.end, s.end) - std::max(n.start, s.first));
}

class Analysis {
  public:
    Analysis(const Song& song, const Timeline& t, const Roles& roles)
        : t_(t), roles_(roles), percussion_(PercussionInstruments(song, t, roles)) {}

    bool Pitched(const PlayedNote& n) const {
        return n.instrument <= 0 || n.instrument >= static_cast<int>(percussion_.size()) ||
               !percussion_[static_cast<size_t>(n.instrument)];
    }
    bool DrumHit(const PlayedNote& n) const {
        return !Pitched(n) &&
               std::find(roles_.drums.begin(), roles_.drums.end(), n.channel) != roles_.drums.end();
    }

    // Lead and bass, each pitch class weighted by the rows it sounds within the span. The
    // logarithm keeps a long pedal from drowning the tune; the bass counts half as much again
    // since it states the roots.
    Key KeyOf(Span s) const {
        PitchWeights lead{}, bass{};
        for (const PlayedNote& n : t_.notes) {
            if (!Pitched(n)) continue;
            if (n.channel == roles_.lead) lead[static_cast<size_t>(n.pitch % 12)] += Overlap(n, s);
            if (n.channel == roles_.bass) bass[static_cast<size_t>(n.pitch % 12)] += Overlap(n, s);
        }
        PitchWeights w{};
        for (size_t pc = 0; pc < 12; ++pc) {
            w[pc] = std::log1p(lead[pc]) + kBassWeight * std::log1p(bass[pc]);
        }
        // The bass notes sounding where a four-bar block starts: phrases mostly open on the
        // tonic, which tells A minor from the E its cadences stop on.
        PitchWeights openings{};
        const int block = roles_.bar_rows * 4;
        for (const PlayedNote& n : t_.notes) {
            if (n.channel != roles_.bass || !Pitched(n)) continue;
            const int first = (std::max(n.start, s.first) + block - 1) / block * block;
            if (first < n.end && first < s.end) openings[static_cast<size_t>(n.pitch % 12)] += 1;
        }
        return FindKey(w, openings);
    }

    // The best chord for the span, and how much better it fits there than `other` does.
    Chord ChordOf(Span s, const Chord& other = {}, double* margin = nullptr) const {
        PitchWeights all{}, bass{};
        for (const PlayedNote& n : t_.notes) {
            if (!Pitched(n)) continue;
            const int rows = Overlap(n, s);
            if (rows == 0) continue;
            all[static_cast<size_t>(n.pitch % 12)] += rows;
            if (n.channel == roles_.bass) bass[static_cast<size_t>(n.pitch % 12)] += rows;
        }
        const Chord best = FindChord(all, bass);
        if (margin) *margin = ChordFit(best, all, bass) - ChordFit(other, all, bass);
        return best;
    }

  private:
    const Timeline& t_;
    const Roles& roles_;
    std::vector<bool> percussion_;
};

double MedianBpm(const Timeline& t, int bar_rows) {
    std::vector<double> bpm;
    for (int first = 0; first + bar_rows <= t.rows(); first += bar_rows) {
        double seconds = 0;
        for (int r = first; r < first + bar_rows; ++r)
            seconds += t.row_seconds[static_cast<size_t>(r)];
        bpm.push_back(60.0 * bar_rows / kBeatRows / seconds);
    }
    if (bpm.empty()) return 0.0;
    std::nth_element(bpm.begin(), bpm.begin() + static_cast<long>(bpm.size() / 2), bpm.end());
    return bpm[bpm.size() / 2];
}

// Share of whole chunks of `bars` bars, among those in which the lead plays a note, whose lead
// notes and rows are exactly those of an earlier chunk.
double LiteralShare(const Timeline& t, int lead, int bar_rows, int bars, int* counted) {
    const std::vector<uint8_t>& cells = t.cells[static_cast<size_t>(lead)];
    const int rows = bar_rows * bars;
    std::vector<std::vector<uint8_t>> seen;
    int repeats = 0;
    *counted = 0;
    for (int first = 0; first + rows <= t.rows(); first += rows) {
        std::vector<uint8_t> chunk(cells.begin() + first, cells.begin() + first + rows);
        if (std::none_of(chunk.begin(), chunk.end(), [](uint8_t n) { return n >= 1 && n <= 120; }))
            continue;
        ++*counted;
        if (std::find(seen.begin(), seen.end(), chunk) != seen.end()) {
            ++repeats;
        } else {
            seen.push_back(std::move(chunk));
        }
    }
    return *counted > 0 ? static_cast<double>(repeats) / *counted : 0.0;
}

std::string Join(const std::vector<std::string>& parts, const char* between) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? between : "") + parts[i];
    return s;
}

// A phrase's chords with their roots measured from its first chord's, so a section played
// again in another key reads the same.
using RelativeBar = std::vector<std::pair<int, Quality>>;
std::vector<RelativeBar> Relative(const std::vector<std::vector<Chord>>& bars) {
    int base = -1;
    std::vector<RelativeBar> out;
    for (const auto& bar : bars) {
        RelativeBar rel;
        for (const Chord& c : bar) {
            if (c.quality == Quality::kNone) {
                rel.push_back({0, c.quality});
                continue;
            }
            if (base < 0) base = c.root;
            rel.push_back({(c.root - base + 12) % 12, c.quality});
        }
        out.push_back(rel);
    }
    return out;
}

constexpr double kChangeMargin = 0.15;
// Blocks of one four-bar pattern, as the songs are written; a return whose chords differ in
// one bar of four still counts as the block it varies.
constexpr int kPhraseBars = 4;
constexpr int kSameBarsInPhrase = 3;

}  // namespace

std::string Metre(int bar_rows) {
    if (bar_rows == 16) return "4/4";
    if (bar_rows == 12) return "3/4 or 6/8";
    if (bar_rows == 24) return "6/4 or 12/8";
    if (bar_rows % kBeatRows == 0) return std::to_string(bar_rows / kBeatRows) + "/4";
    return std::to_string(bar_rows) + " rows";
}

TrackReport Analyse(std::string_view name, std::string_view text) {
    const Song song = modwriter::ParseSong(text);
    TrackReport r;
    r.name = std::string(name);
    r.title = song.title;
    r.roles = ReadRoles(text, song.channels);
    const Timeline t = Play(song);
    const Analysis a(song, t, r.roles);
    const int bar = r.roles.bar_rows;
    r.bars = (t.rows() + bar - 1) / bar;
    r.bpm = MedianBpm(t, bar);
    r.key = a.KeyOf({0, t.rows()});

    const int third = r.bars / 3;
    r.first_third_key = a.KeyOf({0, third * bar});
    r.last_third_key = a.KeyOf({(r.bars - third) * bar, t.rows()});
    const int up = (r.last_third_key.tonic - r.first_third_key.tonic + 12) % 12;
    if (third > 0 && (up == 2 || up == 5)) r.late_lift = up;

    // Chords: a bar holds two when its halves differ and the whole bar's chord fits one of
    // them clearly worse than that half's own (a half with only the root and fifth, or a
    // passing note, leaves the bar one chord).
    std::vector<std::vector<Chord>> chords;
    int two = 0;
    for (int b = 0; b < r.bars; ++b) {
        const int first = b * bar, end = std::min(t.rows(), first + bar), middle = first + bar / 2;
        const Chord whole = a.ChordOf({first, end});
        double m1 = 0, m2 = 0;
        const Chord h1 = a.ChordOf({first, middle}, whole, &m1);
        const Chord h2 = a.ChordOf({middle, end}, whole, &m2);
        if (h1 != h2 && h1.quality != Quality::kNone && h2.quality != Quality::kNone &&
            std::max(m1, m2) > kChangeMargin) {
            chords.push_back({h1, h2});
            ++two;
        } else {
            chords.push_back({whole});
        }
        std::vector<std::string> names;
        for (const Chord& c : chords.back()) names.push_back(ChordName(c));
        r.bar_chords.push_back(Join(names, " "));
    }
    r.two_chord_bars = r.bars ? static_cast<double>(two) / r.bars : 0.0;

    std::map<std::string, Progression> found;
    std::vector<std::string> first_seen;
    for (int b = 0; b + 4 <= r.bars; b += 4) {
        std::vector<std::string> names, numerals;
        bool silent = false;
        for (int i = b; i < b + 4; ++i) {
            std::vector<std::string> n;
            for (const Chord& c : chords[static_cast<size_t>(i)]) {
                silent |= c.quality == Quality::kNone;
                n.push_back(Numeral(c, r.key.tonic));
            }
            names.push_back(r.bar_chords[static_cast<size_t>(i)]);
            numerals.push_back(Join(n, " "));
        }
        if (silent) continue;
        const std::string key = Join(names, " | ");
        Progression& p = found[key];
        if (p.count++ == 0) {
            p.chords = key;
            p.numerals = Join(numerals, " | ");
            first_seen.push_back(key);
        }
    }
    for (const std::string& k : first_seen) {
        if (found[k].count >= 2) r.progressions.push_back(found[k]);
    }
    std::stable_sort(r.progressions.begin(), r.progressions.end(),
                     [](const Progression& x, const Progression& y) { return x.count > y.count; });

    r.literal4 = LiteralShare(t, r.roles.lead, bar, 4, &r.chunks4);
    r.literal8 = LiteralShare(t, r.roles.lead, bar, 8, &r.chunks8);

    std::vector<bool> drums(static_cast<size_t>(r.bars), false);
    for (const PlayedNote& n : t.notes) {
        if (a.DrumHit(n)) drums[static_cast<size_t>(n.start / bar)] = true;
    }
    for (int b = 0; b < r.bars;) {
        if (drums[static_cast<size_t>(b)]) {
            ++b;
            continue;
        }
        int e = b;
        while (e < r.bars && !drums[static_cast<size_t>(e)]) ++e;
        if (e - b >= kDrumlessBars) {
            r.drumless.push_back({b, e - b});
            if (e - std::max(b, r.bars / 2) >= kDrumlessBars) r.late_drumless = true;
        }
        b = e;
    }

    // The plan: blocks whose chords match an earlier block's in most bars share its label, a
    // letter (with a number after the 26th).
    std::vector<std::vector<RelativeBar>> phrases;
    std::vector<std::string> plan;
    for (int b = 0; b < r.bars; b += kPhraseBars) {
        const int e = std::min(r.bars, b + kPhraseBars);
        const auto rel = Relative({chords.begin() + b, chords.begin() + e});
        size_t label = phrases.size();
        for (size_t p = 0; p < phrases.size() && label == phrases.size(); ++p) {
            int same = 0;
            for (size_t i = 0; i < rel.size() && i < phrases[p].size(); ++i)
                same += rel[i] == phrases[p][i];
            if (same >= std::min<int>(kSameBarsInPhrase, static_cast<int>(rel.size()))) label = p;
        }
        if (label == phrases.size()) phrases.push_back(rel);
        const int quiet = static_cast<int>(std::count(drums.begin() + b, drums.begin() + e, false));
        const char first = 2 * quiet > e - b ? 'a' : 'A';
        plan.push_back(std::string(1, static_cast<char>(first + label % 26)) +
                       (label >= 26 ? std::to_string(label / 26) : ""));
    }
    r.plan = Join(plan, " ");
    return r;
}

std::string Describe(const TrackReport& r) {
    std::ostringstream o;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "%s \"%s\": %.1f BPM, bar %d rows (%s), %s (fit %.2f), %d bars\n", r.name.c_str(),
                  r.title.c_str(), r.bpm, r.roles.bar_rows, Metre(r.roles.bar_rows).c_str(),
                  KeyName(r.key).c_str(), r.key.fit, r.bars);
    o << buf;
    o << "  keys: first third " << KeyName(r.first_third_key) << ", last third "
      << KeyName(r.last_third_key);
    if (r.late_lift) o << (r.late_lift == 2 ? " (lifted a tone)" : " (lifted a fourth)");
    o << '\n';
    std::snprintf(
        buf, sizeof buf,
        "  lead repeats literally: %.0f %% of %d 4-bar chunks, %.0f %% of %d 8-bar chunks\n",
        100 * r.literal4, r.chunks4, 100 * r.literal8, r.chunks8);
    o << buf;
    o << "  drumless stretches:";
    if (r.drumless.empty()) o << " none";
    for (const DrumlessStretch& d : r.drumless) {
        o << " bars " << d.first_bar + 1 << "-" << d.first_bar + d.bars;
    }
    o << (r.late_drumless ? " (one in the second half)" : "") << '\n';
    std::snprintf(buf, sizeof buf, "  two chords in %.0f %% of the bars\n", 100 * r.two_chord_bars);
    o << buf;
    o << "  chords by bar: " << Join(r.bar_chords, " | ") << '\n';
    o << "  main progressions:";
    if (r.progressions.empty()) o << " none comes twice";
    o << '\n';
    for (size_t i = 0; i < r.progressions.size() && i < 3; ++i) {
        const Progression& p = r.progressions[i];
        o << "    " << p.count << "x  " << p.chords << "   (" << p.numerals << ")\n";
    }
    o << "  plan (4-bar blocks): " << r.plan << '\n';
    return o.str();
}

}  // namespace vantrel::songcheck
