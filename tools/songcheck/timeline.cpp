/*
 * Plays a parsed song through its order list and builds a Timeline: each channel's written note
 * for every played row, each row's length in seconds, and the rows each note sounds for. One pass
 * starts at order 0. Fxx changes speed or tempo for this row and later ones, and Bxx and Dxx
 * choose where play goes next. The walk stops when an order points outside the order list or the
 * pattern list, or when an (order, row) entry point comes round again. A note on a channel stays
 * open until the next note value, a value above 120, or an ECx cut.
 */
#include "tools/songcheck/timeline.h"

#include <algorithm>
#include <set>
#include <utility>

namespace vantrel::songcheck {
namespace {

using modwriter::Cell;

// A tick lasts 2.5 / tempo seconds in both XM and IT.
double RowSeconds(int speed, int tempo, int delay_rows) {
    // Speed 6 at tempo 125 gives 6 * 2.5 / 125 = 0.12 s; an EE2 delay triples that to 0.36 s, yet
    // the row still counts as one played row.
    return speed * (1 + delay_rows) * 2.5 / tempo;
}

}  // namespace

Timeline Play(const modwriter::Song& song) {
    Timeline t;
    t.channels = song.channels;
    t.cells.assign(static_cast<size_t>(song.channels), {});
    // While a note is open, its end is pushed to the current row + 1 after every row, so end is
    // always one past the last row played.
    std::vector<int> open(static_cast<size_t>(song.channels), -1);  // index into t.notes
    std::vector<int> last_instrument(static_cast<size_t>(song.channels), 0);
    int speed = song.speed, tempo = song.tempo;
    // Keying on the entry row too means a Dxx into a different row of an order already played
    // counts as new; only a true loop stops the walk.
    std::set<std::pair<int, int>> played;  // (order, first row) already played
    int order = 0, row = 0;
    while (order >= 0 && order < static_cast<int>(song.orders.size())) {
        const int index = song.orders[static_cast<size_t>(order)];
        if (index < 0 || index >= static_cast<int>(song.patterns.size())) break;
        if (!played.insert({order, row}).second) break;
        const modwriter::Pattern& pattern = song.patterns[static_cast<size_t>(index)];
        // By default play goes on with the next order from row 0; a Bxx or Dxx on any channel
        // overrides this.
        int next_order = order + 1, next_row = 0;
        for (; row < pattern.rows; ++row) {
            bool leave = false;
            int delay = 0;
            // at counts played rows across all patterns and is not the row within the pattern.
            const int at = t.rows();
            for (int c = 0; c < song.channels; ++c) {
                const Cell& cell =
                    pattern
                        .cells[static_cast<size_t>(row) * song.channels + static_cast<size_t>(c)];
                auto& notes = t.cells[static_cast<size_t>(c)];
                notes.push_back(cell.note);
                // A note written without an instrument takes the last one given on its channel, or
                // 0 before the first.
                if (cell.instrument != 0) last_instrument[static_cast<size_t>(c)] = cell.instrument;
                if (cell.note != 0) {
                    if (open[static_cast<size_t>(c)] >= 0) {
                        t.notes[static_cast<size_t>(open[static_cast<size_t>(c)])].end = at;
                    }
                    open[static_cast<size_t>(c)] = -1;
                    // Values above 120 (note off, cut, fade) close the open note without starting
                    // one; pitch is note - 1, so note 1 is pitch 0.
                    if (cell.note <= 120) {
                        open[static_cast<size_t>(c)] = static_cast<int>(t.notes.size());
                        t.notes.push_back({c, at, at + 1, cell.note - 1,
                                           last_instrument[static_cast<size_t>(c)]});
                    }
                }
                const int p = cell.parameter;
                switch (cell.effect) {
                    case 'F':
                        if (p == 0) break;
                        // F06 sets speed 6, F7D sets tempo 125; F00 is ignored.
                        if (p < 0x20) {
                            speed = p;
                        } else {
                            tempo = p;
                        }
                        break;
                    case 'B':  // with a break on the same row, the break gives the row
                        next_order = p;
                        leave = true;
                        break;
                    case 'D':
                        // The parameter is read as two decimal digits: D16 (0x16) continues at row
                        // 16, not 22.
                        next_row = (p >> 4) * 10 + (p & 15);
                        leave = true;
                        break;
                    case 'E':
                        // When several channels give EEx on one row, the last channel's delay
                        // wins.
                        if ((p >> 4) == 0xE) delay = p & 15;
                        // A note cut within its row ends the note with that row.
                        if ((p >> 4) == 0xC && open[static_cast<size_t>(c)] >= 0) {
                            t.notes[static_cast<size_t>(open[static_cast<size_t>(c)])].end = at + 1;
                            open[static_cast<size_t>(c)] = -1;
                        }
                        break;
                    default:
                        break;
                }
            }
            // The row's length is stored only after every channel is read, so an Fxx on this row
            // already sets this row's length.
            t.row_seconds.push_back(RowSeconds(speed, tempo, delay));
            for (int c = 0; c < song.channels; ++c) {
                if (open[static_cast<size_t>(c)] >= 0) {
                    t.notes[static_cast<size_t>(open[static_cast<size_t>(c)])].end = at + 1;
                }
            }
            // The jump is taken only after the whole row is recorded, so every channel's cells on
            // the jump row are in the timeline.
            if (leave) break;
        }
        order = next_order;
        row = next_row;
    }
    return t;
}

}  // namespace vantrel::songcheck
