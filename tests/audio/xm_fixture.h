// Small extended modules (XM) written byte by byte for the audio library's tests.
// Every module uses one instrument holding one looped 8-bit sine sample, so a chord sustains
// until the next one and a hard cut in the output shows as a jump the music never makes.
// Plain data and pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::test {

// One cell of a pattern. note: 1..96 (49 is C-4), 97 key-off, 0 empty.
struct XmCell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;  // volume column: 0x10..0x50 set volume 0..64, 0 leaves it alone
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 0;
    std::vector<std::vector<XmCell>> cells;  // [row][channel]
};

struct XmSong {
    std::string name = "vantrel test";
    int channels = 4;
    int speed = 6;  // ticks per row
    int bpm = 125;  // a tick lasts 2.5 / bpm seconds
    bool linear_frequencies = true;
    std::vector<uint8_t> order;
    uint16_t restart = 0;
    std::vector<XmPattern> patterns;
    int sample_period = 64;      // sine period in sample frames (C-4 plays it at 8363 Hz)
    int sample_amplitude = 100;  // peak of the 8-bit sine
};

// Serialises a song into the bytes of an XM file (header version 0x0104).
std::vector<uint8_t> WriteXm(const XmSong& song);

// Two patterns of 8 rows at speed 6 (about 1.9 s in all): four-voice sine chords that change
// every four rows. `transpose` (semitones) makes a different-sounding module of the same form;
// channels past the fourth double the chord an octave higher each four.
XmSong ChordSong(int transpose = 0, int channels = 4);

// One pattern of 4 rows at speed 3 (about 0.24 s): a chord struck on row 0 that sustains until
// the song ends. Without looping the output falls silent soon after.
XmSong BlipSong();

}  // namespace vantrel::test
