// The settings that are numbers: the format's description lists exactly the parser's table,
// and the parser takes every number at both ends of its range, stores it in the field the table
// names, and refuses it just outside with the line and the number's name.
#include "tools/modwriter/number_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "tools/modwriter/song_parser.h"

namespace vantrel::modwriter {
namespace {

std::string FormatsText(Formats f) {
    return f == Formats::kXm ? "xm" : f == Formats::kIt ? "it" : "xm, it";
}

// The shortest text that reads back as exactly `v`.
std::string NumberText(double v) {
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// The table row the description should hold for `e`.
std::string DescriptionRow(const NumberSetting& e) {
    std::ostringstream row;
    row << "| `" << e.keyword << "` | " << e.what << (e.optional ? " (optional)" : "") << " | "
        << (IsWholeNumber(e.field) ? "whole" : "decimal") << " | " << NumberText(e.lowest) << " | "
        << NumberText(e.highest) << " | " << e.unit << " | " << FormatsText(e.formats) << " |";
    return row.str();
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The rows of the description's table of numbers, each split into its cells.
std::vector<std::vector<std::string>> DescribedNumbers() {
    std::ifstream in(VANTREL_FORMAT_MD);
    std::string line;
    bool inside = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inside = line == "## Numbers and their ranges";
        if (!inside || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');) cells.push_back(Trim(cell));
        rows.push_back(cells);
    }
    return rows;
}

TEST(NumberSettings, TheFormatDescriptionListsTheParsersTable) {
    const auto table = NumberSettings();
    const auto described = DescribedNumbers();
    ASSERT_FALSE(described.empty())
        << "no table under '## Numbers and their ranges' in " << VANTREL_FORMAT_MD;
    for (size_t i = 0; i < std::max(table.size(), described.size()); ++i) {
        const std::string want = i < table.size() ? DescriptionRow(table[i]) : "(nothing)";
        ASSERT_LT(i, described.size()) << "the description lacks row " << i + 1 << ": " << want;
        const std::vector<std::string>& cells = described[i];
        ASSERT_LT(i, table.size()) << "the parser has no setting for the description's row "
                                   << i + 1 << " (" << cells[0] << ")";
        const NumberSetting& e = table[i];
        ASSERT_EQ(cells.size(), 7u) << "row " << i + 1 << " should be: " << want;
        const bool same = cells[0] == "`" + std::string(e.keyword) + "`" &&
                          cells[1] == e.what + std::string(e.optional ? " (optional)" : "") &&
                          cells[2] == (IsWholeNumber(e.field) ? "whole" : "decimal") &&
                          std::strtod(cells[3].c_str(), nullptr) == e.lowest &&
                          std::strtod(cells[4].c_str(), nullptr) == e.highest &&
                          cells[5] == e.unit && cells[6] == FormatsText(e.formats);
        EXPECT_TRUE(same) << "row " << i + 1 << " should be: " << want;
    }
}

// A song that holds `setting` in its header or in its one instrument, with 256 orders so that
// every restart position is one. `line` receives the setting's line.
std::string SongWith(const NumberSetting& e, const std::string& setting, int& line) {
    std::string text =
        std::string("format ") + (e.formats == Formats::kIt ? "it" : "xm") + "\nchannels 4\norders";
    for (int i = 0; i < 256; ++i) text += " 0";
    text += "\n";
    if (IsSongField(e.field)) {
        line = 4;
        text += setting + "\ninstrument 1\n  wave saw\n";
    } else {
        // The wave first: `wave square` would set the pulse width under test.
        line = 6;
        text += "instrument 1\n  wave saw\n  " + setting + "\n";
    }
    return text + "pattern 0 rows 4\n00 | C-5 01\n";
}

// The setting's line with the number at `index` of its run set to `value` and the others at
// their lowest.
std::string SettingLine(std::span<const NumberSetting> run, size_t index,
                        const std::string& value) {
    std::string line = run[0].keyword;
    for (size_t i = 0; i < run.size(); ++i) {
        line += " " + (i == index ? value : NumberText(run[i].lowest));
    }
    return line;
}

// What the parsed song holds in the field that `e` names.
double Stored(const Song& song, const NumberSetting& e) {
    return std::visit(
        [&](auto field) -> double {
            using Field = decltype(field);
            if constexpr (std::is_same_v<Field, int Song::*>) {
                return song.*field;
            } else if constexpr (std::is_same_v<Field, int Instrument::*>) {
                return song.instruments.at(0).*field;
            } else {
                return song.instruments.at(0).recipes.at(0).*field;
            }
        },
        e.field);
}

TEST(NumberSettings, TheParserTakesEachRangeAndRefusesJustOutside) {
    const auto table = NumberSettings();
    for (size_t first = 0; first < table.size();) {
        // One run: the numbers of one setting for one format.
        size_t end = first + 1;
        while (end < table.size() && std::string(table[end].keyword) == table[first].keyword &&
               table[end].formats == table[first].formats) {
            ++end;
        }
        const std::span<const NumberSetting> run = table.subspan(first, end - first);
        for (size_t i = 0; i < run.size(); ++i) {
            const NumberSetting& e = run[i];
            const bool whole = IsWholeNumber(e.field);
            for (double v : {e.lowest, e.highest}) {
                const std::string line = SettingLine(run, i, NumberText(v));
                SCOPED_TRACE(line);
                int at = 0;
                try {
                    EXPECT_EQ(Stored(ParseSong(SongWith(e, line, at)), e), v);
                } catch (const SongError& error) {
                    ADD_FAILURE() << "line " << error.line() << ": " << error.what();
                }
            }
            const double below = whole ? e.lowest - 1 : std::nextafter(e.lowest, -HUGE_VAL);
            const double above = whole ? e.highest + 1 : std::nextafter(e.highest, HUGE_VAL);
            for (double v : {below, above}) {
                const std::string line = SettingLine(run, i, NumberText(v));
                SCOPED_TRACE(line);
                int at = 0;
                try {
                    ParseSong(SongWith(e, line, at));
                    ADD_FAILURE() << "taken";
                } catch (const SongError& error) {
                    EXPECT_EQ(error.line(), at) << error.what();
                    EXPECT_EQ(std::string(error.what()).rfind(std::string(e.what) + " must be", 0),
                              0u)
                        << error.what();
                }
            }
        }
        first = end;
    }
}

}  // namespace
}  // namespace vantrel::modwriter
