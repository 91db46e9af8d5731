/*
 * Serialises a Song into XM bytes: a fixed header whose order table is padded to 256 entries, then
 * every pattern as a packed cell stream, then every instrument with its header, sample headers and
 * delta-coded frames. WriteXm checks the song-wide limits first. It then calls WritePattern and
 * WriteInstrument in file order, each appending to the same ByteBuffer, so the call order is the
 * file layout. Cells pass through XmNote, XmVolume and XmEffect. Whatever XM cannot hold raises
 * SongError with the source line of the row or instrument.
 */
#include "tools/modwriter/xm_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/modwriter/byte_buffer.h"

namespace vantrel::modwriter {
namespace {

constexpr int kXmNoteOff = 97;

// Cut and fade have no XM form and are rejected. Written notes 13..108 shift down by 12, so note
// 13 becomes XM note 1 and note 61 becomes 49.
uint8_t XmNote(const Cell& cell, int line) {
    if (cell.note == 0) return 0;
    if (cell.note == kNoteOff) return kXmNoteOff;
    if (cell.note == kNoteCut) throw SongError(line, "XM has no note cut '^^^'; use EC0");
    if (cell.note == kNoteFade) throw SongError(line, "XM has no note fade '~~~'");
    // XM counts its notes from C-1.
    if (cell.note < 13 || cell.note > 108) {
        throw SongError(line, "XM notes go from C-1 to B-8");
    }
    return static_cast<uint8_t>(cell.note - 12);
}

// The high nibble picks the command and the value is added to it, so 'v' with 32 gives 0x30.
// Panning 'p' is quartered and capped at 15, so 64 gives 0xCF. Any other command gives 0, the
// empty column. Other values are added unchecked, so they must already fit in the low nibble.
uint8_t XmVolume(const Cell& cell) {
    const int v = cell.volume_value;
    switch (cell.volume_command) {
        case 'v':
            return static_cast<uint8_t>(0x10 + v);
        case 'b':
            return static_cast<uint8_t>(0x60 + v);
        case 'a':
            return static_cast<uint8_t>(0x70 + v);
        case 'd':
            return static_cast<uint8_t>(0x80 + v);
        case 'c':
            return static_cast<uint8_t>(0x90 + v);
        case 'u':
            return static_cast<uint8_t>(0xA0 + v);
        case 'h':
            return static_cast<uint8_t>(0xB0 + v);
        case 'p':
            return static_cast<uint8_t>(0xC0 + std::min(15, v / 4));
        case 'l':
            return static_cast<uint8_t>(0xD0 + v);
        case 'r':
            return static_cast<uint8_t>(0xE0 + v);
        case 'g':
            return static_cast<uint8_t>(0xF0 + v);
        default:
            return 0;
    }
}

// Digits give 0..9 and capital letters count on from 10, so 'A' is 10 and 'F' is 15.
uint8_t XmEffect(char e) {
    return static_cast<uint8_t>(e <= '9' ? e - '0' : e - 'A' + 10);
}

void WritePattern(ByteBuffer& out, const Song& song, const Pattern& p) {
    // Cells are packed into a separate buffer first, because the pattern header needs the packed
    // size before the data.
    ByteBuffer packed;
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < song.channels; ++ch) {
            // Cells are stored row by row. With 8 channels, row 2 channel 3 is index 19.
            const Cell& c = p.cells[static_cast<size_t>(row) * song.channels + ch];
            // Instrument numbers are 1-based with 0 meaning none, so a number equal to the count
            // is still valid.
            if (c.instrument > song.instruments.size()) {
                throw SongError(p.row_lines[row],
                                "instrument " + std::to_string(c.instrument) + " is not defined");
            }
            const uint8_t note = XmNote(c, p.row_lines[row]);
            const uint8_t vol = XmVolume(c);
            // Effect '0' with parameter 0 is treated as no effect, which keeps the cell smaller.
            const bool has_effect = c.effect != 0 && !(c.effect == '0' && c.parameter == 0);
            const uint8_t effect = has_effect ? XmEffect(c.effect) : 0;
            const uint8_t param = has_effect ? c.parameter : 0;
            const uint8_t fields[5] = {note, c.instrument, vol, effect, param};
            // Each nonzero field sets its bit: note 1, instrument 2, volume 4, effect 8, parameter
            // 16.
            uint8_t mask = 0;
            for (int i = 0; i < 5; ++i) {
                if (fields[i]) mask |= static_cast<uint8_t>(1 << i);
            }
            // A full cell is written as its five plain bytes, one shorter than a mask plus five.
            // Any other cell gets a 0x80-flagged mask followed only by its nonzero fields, so an
            // empty cell costs the single byte 0x80.
            if (mask == 0x1F) {
                for (uint8_t f : fields) packed.U8(f);
            } else {
                packed.U8(0x80 | mask);
                for (int i = 0; i < 5; ++i) {
                    if (fields[i]) packed.U8(fields[i]);
                }
            }
        }
    }
    // The packed size is stored in 16 bits.
    if (packed.size() > 0xFFFF) throw SongError(p.line, "the pattern is too large for XM");
    // Pattern header: header length 9, packing type 0, row count, packed size.
    out.U32(9);
    out.U8(0);
    out.U16(static_cast<unsigned>(p.rows));
    out.U16(static_cast<unsigned>(packed.size()));
    out.Append(packed.bytes());
}

// Always writes 12 slots of 16-bit (tick, value) pairs, 48 bytes. Unused slots are zero.
void WriteEnvelopePoints(ByteBuffer& out, const Envelope& env) {
    for (size_t i = 0; i < 12; ++i) {
        if (i < env.points.size()) {
            out.U16(static_cast<unsigned>(env.points[i][0]));
            out.U16(static_cast<unsigned>(env.points[i][1]));
        } else {
            out.U32(0);
        }
    }
}

uint8_t EnvelopeFlags(const Envelope& env) {
    if (!env.enabled()) return 0;
    // Bit 1 means on, 2 means sustain, 4 means loop. A negative sustain or loop_start counts as
    // absent.
    return static_cast<uint8_t>(1 | (env.sustain >= 0 ? 2 : 0) | (env.loop_start >= 0 ? 4 : 0));
}

void WriteInstrument(ByteBuffer& out, const Instrument& ins) {
    // An instrument without samples gets only a 29-byte header: size, name, type 0 and sample
    // count 0.
    if (ins.samples.empty()) {
        out.U32(29);
        out.Text(ins.name, 22);
        out.U8(0);
        out.U16(0);
        return;
    }
    if (ins.samples.size() > 16)
        throw SongError(ins.line, "an XM instrument holds at most 16 samples");
    // The start offset is kept so the variable-length header can be zero-padded to exactly 263
    // bytes.
    const size_t start = out.size();
    out.U32(263);
    out.Text(ins.name, 22);
    out.U8(0);
    out.U16(static_cast<unsigned>(ins.samples.size()));
    out.U32(40);
    // XM maps its 96 notes C-1..B-8, that is our notes 13..108.
    for (int n = 13; n <= 108; ++n) out.U8(ins.keymap[n - 1]);
    WriteEnvelopePoints(out, ins.volume_envelope);
    WriteEnvelopePoints(out, ins.panning_envelope);
    out.U8(static_cast<unsigned>(ins.volume_envelope.points.size()));
    out.U8(static_cast<unsigned>(ins.panning_envelope.points.size()));
    for (const Envelope* env : {&ins.volume_envelope, &ins.panning_envelope}) {
        // Absent points (negative) are written as 0; the flags written below say whether they
        // count.
        out.U8(static_cast<unsigned>(std::max(0, env->sustain)));
        out.U8(static_cast<unsigned>(std::max(0, env->loop_start)));
        out.U8(static_cast<unsigned>(std::max(0, env->loop_end)));
    }
    out.U8(EnvelopeFlags(ins.volume_envelope));
    out.U8(EnvelopeFlags(ins.panning_envelope));
    // The fifth vibrato kind has no XM number and is written as 0, like the first.
    static const uint8_t kVibratoType[] = {0, 1, 2, 3, 0};
    out.U8(kVibratoType[static_cast<int>(ins.vibrato_type)]);
    out.U8(static_cast<unsigned>(ins.vibrato_sweep));
    out.U8(static_cast<unsigned>(ins.vibrato_depth));
    out.U8(static_cast<unsigned>(ins.vibrato_rate));
    out.U16(static_cast<unsigned>(ins.fadeout));
    out.Zeros(263 - (out.size() - start));

    for (const Sample& s : ins.samples) {
        // XM gives lengths and loop points in bytes, so 16-bit samples double each frame count.
        const uint32_t unit = s.sixteen_bit ? 2 : 1;
        // A loop whose end is not past its start is written as no loop.
        const bool looped = s.loop != LoopType::kNone && s.loop_end > s.loop_start;
        out.U32(static_cast<uint32_t>(s.frames.size()) * unit);
        out.U32(looped ? s.loop_start * unit : 0);
        out.U32(looped ? (s.loop_end - s.loop_start) * unit : 0);
        out.U8(static_cast<unsigned>(s.volume));
        int relative_note = 0, finetune = 0;
        XmTuning(s.c5_rate, relative_note, finetune);
        if (relative_note < -96 || relative_note > 95) {
            throw SongError(ins.line, "a sample's rate is out of XM's tuning range");
        }
        // Finetune is stored as a signed byte, so -16 becomes 0xF0.
        out.U8(static_cast<uint8_t>(static_cast<int8_t>(finetune)));
        // Forward loops are 1 and the other loop kind is 2. 0x10 flags 16-bit data.
        const unsigned loop_bits = !looped ? 0 : s.loop == LoopType::kForward ? 1 : 2;
        out.U8(loop_bits | (s.sixteen_bit ? 0x10 : 0));
        // A negative pan means unset and becomes 128.
        out.U8(static_cast<unsigned>(s.pan < 0 ? 128 : s.pan));
        out.U8(static_cast<uint8_t>(static_cast<int8_t>(relative_note)));
        out.U8(0);
        out.Text(s.name, 22);
    }
    // All sample data follows all sample headers. Each frame is stored as its difference from the
    // previous frame, starting from 0, wrapped to 8 or 16 bits. Frames 10 and 7 give 10 and -3
    // (0xFD in 8 bits).
    for (const Sample& s : ins.samples) {
        int prev = 0;
        for (int16_t v : s.frames) {
            const int delta = v - prev;
            prev = v;
            if (s.sixteen_bit) {
                out.U16(static_cast<unsigned>(delta) & 0xFFFF);
            } else {
                out.U8(static_cast<unsigned>(delta) & 0xFF);
            }
        }
    }
}

}  // namespace

void XmTuning(double c5_rate, int& relative_note, int& finetune) {
    // total is the rate's distance from 8363 Hz in 1/128 semitones, rounded. relative_note rounds
    // that to the nearest semitone, with ties going up, and finetune keeps the rest in -64..63. At
    // 16726 Hz, total is 1536, giving note 12 and finetune 0. A total of 64 gives note 1 and
    // finetune -64.
    const long total = std::lround(12.0 * 128.0 * std::log2(c5_rate / 8363.0));
    relative_note = static_cast<int>(std::floor((total + 64) / 128.0));
    finetune = static_cast<int>(total - 128L * relative_note);
}

std::vector<uint8_t> WriteXm(const Song& song) {
    // Every limit is checked before any byte is written.
    if (song.orders.empty() || song.orders.size() > 256) {
        throw SongError(0, "an XM song has 1 to 256 orders");
    }
    if (song.patterns.size() > 256) throw SongError(0, "an XM song has at most 256 patterns");
    if (song.instruments.size() > 128) throw SongError(0, "an XM song has at most 128 instruments");
    ByteBuffer out;
    // Fixed-width fields: a 17-byte signature, a 20-byte title, 0x1A, a 20-byte tracker name and
    // version 0x0104.
    out.Text("Extended Module: ", 17);
    out.Text(song.title, 20);
    out.U8(0x1A);
    out.Text("vantrel-songc", 20);
    out.U16(0x0104);
    out.U32(276);  // header size, counted from this field
    out.U16(static_cast<unsigned>(song.orders.size()));
    out.U16(static_cast<unsigned>(song.restart));
    out.U16(static_cast<unsigned>(song.channels));
    out.U16(static_cast<unsigned>(song.patterns.size()));
    out.U16(static_cast<unsigned>(song.instruments.size()));
    // 1 selects linear frequencies, 0 the other table.
    out.U16(song.linear_frequencies ? 1 : 0);
    out.U16(static_cast<unsigned>(song.speed));
    out.U16(static_cast<unsigned>(song.tempo));
    // The order table is always 256 bytes; unused entries are 0.
    for (size_t i = 0; i < 256; ++i) {
        out.U8(i < song.orders.size() ? static_cast<unsigned>(song.orders[i]) : 0);
    }
    // Patterns must precede instruments, matching the counts in the header.
    for (const Pattern& p : song.patterns) WritePattern(out, song, p);
    for (const Instrument& ins : song.instruments) WriteInstrument(out, ins);
    return std::move(out.bytes());
}

}  // namespace vantrel::modwriter
