/*
 * Finds and parses the one role declaration in a song source. That is a line starting with "#:"
 * after trimming, whose ';'-separated fields give the bar length and the lead, bass and drum
 * channels. ReadRoles scans lines numbered from 1 and rejects both a second declaration and none
 * at all. It passes the text after the marker to ParseDeclaration, which validates each field
 * through Numbers and Channel. Every error is a SongError carrying the declaration's line.
 * Channels are turned from 1-based into 0-based.
 */
#include "tools/songcheck/roles.h"

#include <sstream>
#include <string>

#include "tools/modwriter/song.h"

namespace vantrel::songcheck {
namespace {

using modwriter::SongError;

constexpr std::string_view kMarker = "#:";
constexpr const char* kExample = "'#: bar 16; lead N; bass N; drums N N ...'";

std::string Trim(std::string_view s) {
    // Carriage returns are stripped too, so lines ending in CRLF parse. An all-blank string gives
    // "".
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const size_t last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// Reads every number after the field's name; the field must hold at least one.
std::vector<int> Numbers(std::istringstream& words, const std::string& field, int line) {
    std::vector<int> values;
    std::string word;
    while (words >> word) {
        size_t used = 0;
        int value = 0;
        try {
            // Each word must parse whole: "12x" stops after 2 of its 3 characters and is rejected.
            // Non-numbers and out-of-range values make stoi throw, and used=0 turns that into the
            // same error.
            value = std::stoi(word, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != word.size()) {
            throw SongError(
                line, "role declaration: '" + word + "' after '" + field + "' is not a number");
        }
        values.push_back(value);
    }
    if (values.empty()) throw SongError(line, "role declaration: '" + field + "' needs a number");
    return values;
}

int Channel(int number, int channels, const std::string& field, int line) {
    // Numbers are 1-based in the source: lead 1 becomes channel 0.
    if (number < 1 || number > channels) {
        throw SongError(line, "role declaration: " + field + " channel " + std::to_string(number) +
                                  " is not one of the song's 1-" + std::to_string(channels));
    }
    return number - 1;
}

Roles ParseDeclaration(std::string_view body, int line, int channels) {
    Roles roles;
    roles.line = line;
    bool seen_bar = false, seen_lead = false, seen_bass = false, seen_drums = false;
    std::string rest(body);
    size_t start = 0;
    // Using <= lets the text after the last ';' be parsed, including a body with no ';' at all.
    // Empty parts from ";;" or a trailing ';' are skipped.
    while (start <= rest.size()) {
        size_t end = rest.find(';', start);
        if (end == std::string::npos) end = rest.size();
        const std::string part = Trim(std::string_view(rest).substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        std::istringstream words(part);
        std::string field;
        words >> field;
        const std::vector<int> values = Numbers(words, field, line);
        // Single-valued fields go through here, which rejects both a repeated field and more than
        // one number.
        auto one = [&](bool& seen) {
            if (seen) throw SongError(line, "role declaration: '" + field + "' given twice");
            if (values.size() != 1) {
                throw SongError(line, "role declaration: '" + field + "' takes one number");
            }
            seen = true;
            return values[0];
        };
        if (field == "bar") {
            roles.bar_rows = one(seen_bar);
            if (roles.bar_rows < 2 || roles.bar_rows > 256) {
                throw SongError(line, "role declaration: a bar of " +
                                          std::to_string(roles.bar_rows) + " rows (2-256 allowed)");
            }
        } else if (field == "lead") {
            roles.lead = Channel(one(seen_lead), channels, field, line);
        } else if (field == "bass") {
            roles.bass = Channel(one(seen_bass), channels, field, line);
        } else if (field == "drums") {
            // drums may list several channels but may appear only once.
            if (seen_drums) throw SongError(line, "role declaration: 'drums' given twice");
            seen_drums = true;
            for (int v : values) roles.drums.push_back(Channel(v, channels, field, line));
        } else {
            throw SongError(line, "role declaration: unknown role '" + field + "'");
        }
    }
    // Only the first missing field is named, checked in the order bar, lead, bass, drums.
    const char* missing = !seen_bar     ? "bar"
                          : !seen_lead  ? "lead"
                          : !seen_bass  ? "bass"
                          : !seen_drums ? "drums"
                                        : nullptr;
    if (missing) {
        throw SongError(
            line, std::string("role declaration: no '") + missing + "' in it; want " + kExample);
    }
    return roles;
}

}  // namespace

Roles ReadRoles(std::string_view text, int channels) {
    int line = 0;
    int found_line = 0;
    Roles roles;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++line;
        const std::string trimmed = Trim(text.substr(start, end - start));
        start = end + 1;
        // The marker must open the trimmed line; "#:" further inside a line does not count.
        if (trimmed.compare(0, kMarker.size(), kMarker) != 0) continue;
        // Scanning goes on after the first match so a second declaration is caught.
        if (found_line != 0) {
            throw SongError(line, "a second role declaration (the first is on line " +
                                      std::to_string(found_line) + ")");
        }
        roles = ParseDeclaration(std::string_view(trimmed).substr(kMarker.size()), line, channels);
        found_line = line;
    }
    if (found_line == 0) {
        throw SongError(0,
                        std::string("no role declaration; add one under the header: ") + kExample);
    }
    return roles;
}

}  // namespace vantrel::songcheck
