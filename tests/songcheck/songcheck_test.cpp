// The song check on small songs written for one question each: the key a tune is in, a lead
// that repeats itself note for note, a stretch without drums, a key lifted near the end, the
// tempo under changing speeds, and broken or missing role declarations; and the disk's
// verdict on a set of reports around each bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modwriter/song.h"
#include "tools/songcheck/disk_report.h"
#include "tools/songcheck/track_report.h"

namespace vantrel::songcheck {
namespace {

// Four channels (lead, bass, drums and one left empty), a square for the tunes and a kick. Each
// pattern below is one 16-row bar; `orders` says which bars play.
const std::string kDeclaration = "#: bar 16; lead 1; bass 2; drums 3\n";
// The tunes in `Bar` are written with instrument 01 and the kick with 02, so these two numbers
// must stay in step with those columns.
const std::string kInstruments =
    "instrument 1 \"Square\"\n  wave square\n  length 0.1\n"
    "instrument 2 \"Kick\"\n  wave kick\n  length 0.1\n";

std::string Song(const std::string& orders, const std::string& patterns,
                 const std::string& declaration = kDeclaration) {
    return "format xm\nchannels 4\nspeed 6\ntempo 125\n" + declaration + "orders " + orders + "\n" +
           kInstruments + patterns;
}

// A bar: the lead's four notes on the beats, the bass on the downbeat, and a kick on one and
// three unless `drums` is false.
std::string Bar(int number, const std::string& a, const std::string& b, const std::string& c,
                const std::string& d, const std::string& bass, bool drums = true) {
    // The kick goes into the third cell of rows 00 and 08. With `drums` false those rows simply
    // end after their last tune cell.
    const std::string kick = drums ? " | C-5 02" : "";
    // Row 08 leaves the bass cell empty ("| |") so the kick still lands in the drum column. For
    // example, Bar(0, "C-5", "E-5", "G-5", "C-6", "C-3") gives rows "00 | C-5 01 | C-3 01 | C-5
    // 02", "04 | E-5 01", "08 | G-5 01 | | C-5 02" and "12 | C-6 01".
    return "pattern " + std::to_string(number) + " rows 16\n" + "00 | " + a + " 01 | " + bass +
           " 01" + kick + "\n04 | " + b + " 01\n08 | " + c + " 01 |" + kick + "\n12 | " + d +
           " 01\n";
}

// I IV V I in C, and the same a tone and a fourth higher.
const std::string kInC = Bar(0, "C-5", "E-5", "G-5", "C-6", "C-3") +
                         Bar(1, "F-5", "A-5", "C-6", "A-5", "F-3") +
                         Bar(2, "G-5", "B-5", "D-6", "F-6", "G-3");
// Each key set has its own pattern numbers (C 0-2, D 3-5, F 6-8, G 9-11), so all four can be
// joined into one song for the lift test.
const std::string kInD = Bar(3, "D-5", "F#5", "A-5", "D-6", "D-3") +
                         Bar(4, "G-5", "B-5", "D-6", "B-5", "G-3") +
                         Bar(5, "A-5", "C#6", "E-6", "G-6", "A-3");
const std::string kInF = Bar(6, "F-5", "A-5", "C-6", "F-6", "F-3") +
                         Bar(7, "A#5", "D-6", "F-6", "D-6", "A#3") +
                         Bar(8, "C-6", "E-6", "G-6", "A#6", "C-4");
const std::string kInG = Bar(9, "G-5", "B-5", "D-6", "G-6", "G-3") +
                         Bar(10, "C-6", "E-6", "G-6", "E-6", "C-4") +
                         Bar(11, "D-6", "F#6", "A-6", "C-7", "D-4");

// `chords` has one entry per order entry, not per pattern. A bar holding two chords is expected as
// both names joined by a space.
struct KeyCase {
    const char* what;
    std::string song;
    const char* key;
    std::vector<std::string> chords;
};

TEST(SongCheck, FindsTheKeyAndTheChordOfEachBar) {
    const KeyCase cases[] = {
        {"C major", Song("0 1 2 0", kInC), "C major", {"C", "F", "G", "C"}},
        {"A minor with a raised leading note",
         Song("0 1 2 0", Bar(0, "A-4", "C-5", "E-5", "A-5", "A-2") +
                             Bar(1, "D-5", "F-5", "A-5", "F-5", "D-3") +
                             Bar(2, "E-5", "G#5", "B-5", "D-6", "E-3")),
         "A minor",
         {"Am", "Dm", "E", "Am"}},
        {"E-flat major",
         Song("0 1 2 0", Bar(0, "D#5", "G-5", "A#5", "D#6", "D#3") +
                             Bar(1, "G#5", "C-6", "D#6", "C-6", "G#3") +
                             Bar(2, "A#5", "D-6", "F-6", "G#6", "A#3")),
         "Eb major",
         {"Eb", "Ab", "Bb", "Eb"}},
        {"phrases that open on A minor and stop on E",
         Song("0 1 2 3 0 1 2 3", Bar(0, "A-4", "C-5", "E-5", "C-5", "A-2") +
                                     Bar(1, "G-4", "B-4", "D-5", "B-4", "G-2") +
                                     Bar(2, "F-4", "A-4", "C-5", "A-4", "F-2") +
                                     Bar(3, "E-4", "G#4", "B-4", "E-5", "E-2")),
         "A minor",
         {"Am", "G", "F", "E", "Am", "G", "F", "E"}},
        {"two chords in a bar, the bass moving with them",
         Song("0 3 0", kInC + "pattern 3 rows 16\n00 | F-5 01 | F-3 01 | C-5 02\n04 | A-5 01\n"
                              "08 | G-5 01 | G-3 01 | C-5 02\n12 | B-5 01\n"),
         "C major",
         {"C", "F G", "C"}},
    };
    for (const KeyCase& c : cases) {
        // Labels any failed expectation below with the case's description, so a failing case can
        // be told apart from the others in the loop.
        SCOPED_TRACE(c.what);
        const TrackReport r = Analyse("t.song", c.song);
        EXPECT_EQ(KeyName(r.key), c.key);
        EXPECT_EQ(r.bar_chords, c.chords);
    }
}

TEST(SongCheck, NamesAProgressionThatComesTwiceInTheKeysDegrees) {
    // The orders play the four bars twice, so the single progression found must be counted 2.
    const TrackReport r = Analyse("t.song", Song("0 1 2 0 0 1 2 0", kInC));
    ASSERT_EQ(r.progressions.size(), 1u);
    EXPECT_EQ(r.progressions[0].chords, "C | F | G | C");
    EXPECT_EQ(r.progressions[0].numerals, "I | IV | V | I");
    EXPECT_EQ(r.progressions[0].count, 2);
}

// Bars 0-3 differ; bar 12 is bar 0 with one note changed, bar 13 bar 0 a row later, and
// bar 14 has no lead at all.
const std::string kLeadBars =
    kInC + Bar(3, "E-5", "D-5", "C-5", "D-5", "C-3") + Bar(12, "C-5", "E-5", "G-5", "B-5", "C-3") +
    "pattern 13 rows 16\n01 | C-5 01 | C-3 01\n05 | E-5 01\n09 | G-5 01\n13 | C-6 01\n" +
    "pattern 14 rows 16\n00 | | C-3 01\n";

struct RepeatCase {
    const char* what;
    const char* orders;
    double literal4, literal8;
};

TEST(SongCheck, CountsLeadChunksThatRepeatNoteForNote) {
    const RepeatCase cases[] = {
        {"one four-bar phrase four times", "0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3", 0.75, 0.5},
        {"one note changed in the third chunk", "0 1 2 3 0 1 2 3 12 1 2 3 0 1 2 3", 0.5, 0.0},
        {"the same notes a row late", "0 1 2 3 13 1 2 3", 0.0, 0.0},
        {"chunks without a lead note do not count", "14 14 14 14 14 14 14 14 0 1 2 3 0 1 2 3", 0.5,
         0.0},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackReport r = Analyse("t.song", Song(c.orders, kLeadBars));
        EXPECT_DOUBLE_EQ(r.literal4, c.literal4);
        EXPECT_DOUBLE_EQ(r.literal8, c.literal8);
    }
}

// 0: a bar with drums; 1: the same without; 2: without drums but the lead's echo on the drum
// channel, played by the lead's own instrument.
const std::string kDrumBars = Bar(0, "C-5", "E-5", "G-5", "C-6", "C-3") +
                              Bar(1, "C-5", "E-5", "G-5", "C-6", "C-3", false) +
                              "pattern 2 rows 16\n00 | C-5 01 | C-3 01 | C-5 01\n";

// Each order number is followed by a space, trailing one included. Orders("0", 20, "1", 8, "0", 4)
// gives 32 entries, with pattern 1 in bars 20 to 27.
std::string Orders(const std::string& first, int n, const std::string& rest, int m,
                   const std::string& last, int k) {
    std::string s;
    for (int i = 0; i < n; ++i) s += first + " ";
    for (int i = 0; i < m; ++i) s += rest + " ";
    for (int i = 0; i < k; ++i) s += last + " ";
    return s;
}

struct DrumlessCase {
    const char* what;
    std::string orders;
    // Only the first bar and length of a single stretch are checked, because every non-empty case
    // expects exactly one.
    std::vector<int> stretch;  // first bar and length, or empty
    bool late;
};

TEST(SongCheck, FindsDrumlessStretchesAndWhetherOneIsInTheSecondHalf) {
    const DrumlessCase cases[] = {
        {"drums throughout", Orders("0", 32, "", 0, "", 0), {}, false},
        {"a breakdown of eight bars at 60 %", Orders("0", 20, "1", 8, "0", 4), {20, 8}, true},
        {"seven bars are too short", Orders("0", 20, "1", 7, "0", 5), {}, false},
        {"a quiet intro of ten bars", Orders("1", 10, "0", 22, "", 0), {0, 10}, false},
        {"a tune's echo on the drum channel is no drum",
         Orders("0", 18, "2", 10, "0", 4),
         {18, 10},
         true},
    };
    for (const DrumlessCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackReport r = Analyse("t.song", Song(c.orders, kDrumBars));
        if (c.stretch.empty()) {
            EXPECT_TRUE(r.drumless.empty());
        } else {
            ASSERT_EQ(r.drumless.size(), 1u);
            EXPECT_EQ(r.drumless[0].first_bar, c.stretch[0]);
            EXPECT_EQ(r.drumless[0].bars, c.stretch[1]);
        }
        EXPECT_EQ(r.late_drumless, c.late);
    }
}

struct LiftCase {
    const char* what;
    const char* orders;
    // The lift is expected in semitones: D is 2 above C and F is 5. The G case lies 7 above C and
    // must give 0.
    int lift;
};

TEST(SongCheck, SeesTheLastThirdLiftedAToneOrAFourth) {
    const LiftCase cases[] = {
        {"all in C", "0 1 2 0 0 1 2 0 0 1 2 0", 0},
        {"the last third in D", "0 1 2 0 0 1 2 0 3 4 5 3", 2},
        {"the last third in F", "0 1 2 0 0 1 2 0 6 7 8 6", 5},
        {"the last third in G, the dominant, is no lift", "0 1 2 0 0 1 2 0 9 10 11 9", 0},
    };
    for (const LiftCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each song is twelve bars, so the last third is the final four order entries. The first
        // four are always 0 1 2 0, which is why the first third's key is C major in every case.
        const TrackReport r = Analyse("t.song", Song(c.orders, kInC + kInD + kInF + kInG));
        EXPECT_EQ(r.late_lift, c.lift);
        EXPECT_EQ(KeyName(r.first_third_key), "C major");
    }
}

struct TempoCase {
    const char* what;
    std::string song;
    double bpm;
    int bars;
};

// The expected tempos follow the well-known tracker Fxx command. F64 sets tempo 0x64 = 100 and F5A
// sets 0x5A = 90. Speeds 7 and 5 alternate around the header's 6.
TEST(SongCheck, TempoIsFourRowBeatsAMinuteAsThePatternsSetIt) {
    const TempoCase cases[] = {
        {"the header's tempo", Song("0 0", kInC), 125.0, 2},
        {"swing: speeds 7 and 5 by turns at tempo 100",
         Song(
             "0", "pattern 0 rows 16\n00 | ... .. ... F07 | ... .. ... F64\n" +
                      [] {
                          std::string rows;
                          for (int r = 1; r < 16; ++r)
                              rows += std::string("   | ... .. ... ") + (r % 2 ? "F05\n" : "F07\n");
                          return rows;
                      }()),
         100.0, 1},
        {"a tempo command in the first row",
         Song("0 0", "pattern 0 rows 16\n00 | C-5 01 ... F5A\n"), 90.0, 2},
        {"a pattern break after one bar",
         Song("0 0", "pattern 0 rows 32\n00 | C-5 01\n15 | ... .. ... D00\n"), 125.0, 2},
    };
    for (const TempoCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackReport r = Analyse("t.song", c.song);
        EXPECT_NEAR(r.bpm, c.bpm, 0.01);
        EXPECT_EQ(r.bars, c.bars);
    }
}

struct BrokenDeclaration {
    const char* what;
    std::string declaration;
    int line;
    const char* message;  // part of the message
};

TEST(SongCheck, RefusesAMissingOrBrokenRoleDeclaration) {
    const BrokenDeclaration cases[] = {
        {"none", "", 0, "no role declaration"},
        {"a lead channel the song lacks", "#: bar 16; lead 9; bass 2; drums 3\n", 5,
         "lead channel 9 is not one of the song's 1-4"},
        {"no drums", "#: bar 16; lead 1; bass 2\n", 5, "no 'drums'"},
        {"an unknown role", "#: bar 16; lead 1; bass 2; drums 3; pad 2\n", 5, "unknown role 'pad'"},
        {"a word for a number", "#: bar sixteen; lead 1; bass 2; drums 3\n", 5,
         "'sixteen' after 'bar' is not a number"},
        {"two declarations", kDeclaration + kDeclaration, 6, "a second role declaration"},
    };
    for (const BrokenDeclaration& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // `Analyse` must throw `SongError`; returning normally is the failure. Any other
            // exception type escapes this catch and fails the test through gtest.
            Analyse("t.song", Song("0", kInC, c.declaration));
            ADD_FAILURE() << "accepted";
        } catch (const modwriter::SongError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Fourteen reports that meet every bound: keys two to a tonic, three tracks in 3/4, three slow
// and two fast ones, few late breakdowns and lifts.
std::vector<TrackReport> PassingDisk() {
    // Each field sits just inside a disk-wide bound, so each `DiskCase` can push exactly one bound
    // over by changing one track.
    std::vector<TrackReport> tracks(14);
    for (int i = 0; i < 14; ++i) {
        TrackReport& t = tracks[static_cast<size_t>(i)];
        // Names are zero-padded to two digits: "01-song.song" up to "09-song.song", then
        // "10-song.song" to "14-song.song".
        t.name = (i < 9 ? "0" : "") + std::to_string(i + 1) + "-song.song";
        // i / 2 gives tonics 0 to 6, two major tracks each.
        t.key = {i / 2, Mode::kMajor, 0.8};
        t.roles.bar_rows = i < 3 ? 12 : 16;
        // Tracks 0-2 are at 80 bpm and 3-4 at 160, and the remaining nine are at 120.
        t.bpm = i < 3 ? 80 : i < 5 ? 160 : 120;
        // Tracks 0-4 each have a late drumless stretch, and tracks 0-3 a late lift of 2. These
        // five and four are the counts the cases then raise by one.
        t.late_drumless = i < 5;
        t.late_lift = i < 4 ? 2 : 0;
        t.literal8 = 0.25;
        t.plan = std::string(1, static_cast<char>('A' + i));
    }
    return tracks;
}

struct DiskCase {
    const char* what;
    // Plain lambdas without captures convert to this pointer, including the generic `auto&` ones.
    void (*change)(std::vector<TrackReport>&);
    const char* fails;  // the bound that fails, or nullptr
};

// Returns whether the named bound failed. A name missing from `bounds` is itself recorded as a
// test failure, and the function then returns false.
bool Fails(const std::vector<Bound>& bounds, const std::string& name) {
    for (const Bound& b : bounds) {
        if (b.name == name) return !b.holds;
    }
    ADD_FAILURE() << "no bound " << name;
    return false;
}

TEST(DiskVerdict, EachBoundFailsJustPastItsLimit) {
    const DiskCase cases[] = {
        {"as made", [](std::vector<TrackReport>&) {}, nullptr},
        {"a third track in C major",
         [](auto& t) {
             // Track 13 joins tracks 0 and 1 on tonic 0 in major, making three in C major.
             t[13].key = {0, Mode::kMajor, 0.8};
         },
         "keys"},
        {"C minor beside two in C major",
         [](auto& t) {
             // The same tonic in minor must pass, so keys are told apart by mode as well as by
             // tonic.
             t[13].key = {0, Mode::kMinor, 0.8};
         },
         nullptr},
        {"only two tracks outside 4/4", [](auto& t) { t[2].roles.bar_rows = 16; }, "metre"},
        {"only two slow tracks", [](auto& t) { t[2].bpm = 95; }, "slow"},
        {"only one fast track", [](auto& t) { t[4].bpm = 150; }, "fast"},
        {"a lead over 25 % literal", [](auto& t) { t[7].literal8 = 0.3; }, "repeats"},
        {"six late breakdowns", [](auto& t) { t[9].late_drumless = true; }, "drumless"},
        {"five late lifts", [](auto& t) { t[9].late_lift = 5; }, "lift"},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrackReport> tracks = PassingDisk();
        c.change(tracks);
        const std::vector<Bound> bounds = Judge(tracks, true, {});
        // Every named bound is checked: only `c.fails` may fail, and in the unchanged disk none
        // may.
        for (const std::string& name : BoundNames()) {
            EXPECT_EQ(Fails(bounds, name), c.fails != nullptr && name == c.fails) << name;
        }
    }
}

TEST(DiskVerdict, ABoundReportedOnlyStillShowsButDoesNotFail) {
    std::vector<TrackReport> tracks = PassingDisk();
    tracks[9].late_lift = 5;
    // The third argument names bounds that are judged but not enforced. Here "lift" must still
    // show as broken, with the verdict saying so.
    for (const Bound& b : Judge(tracks, true, {"lift"})) {
        if (b.name != "lift") continue;
        EXPECT_FALSE(b.holds);
        EXPECT_FALSE(b.enforced);
        EXPECT_NE(Verdict({b}).find("reported only"), std::string::npos);
    }
}

TEST(DiskVerdict, WithoutTheWholeDiskOnlyEachTracksOwnBoundIsJudged) {
    std::vector<TrackReport> tracks = PassingDisk();
    tracks.resize(1);
    // With `false`, only the per-track "repeats" bound comes back, so a one-track list is enough.
    const std::vector<Bound> bounds = Judge(tracks, false, {});
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].name, "repeats");
}

}  // namespace
}  // namespace vantrel::songcheck
