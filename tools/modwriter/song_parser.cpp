/*
 * Turns song text into a Song one line at a time. Each line loses its comment and surrounding
 * blanks; inside a pattern, rows are split into cells at the bars, and every other line is
 * tokenized and dispatched by its first word. The first line with content must give the format. A
 * single Parser tracks the section (header, instrument, pattern), the current instrument and
 * pattern, and a running sample-data total. Number settings come from the shared NumberSettings
 * table and are stored through member pointers. Finish then checks the rules that span lines and
 * builds the final pattern list; every fault throws SongError with a line.
 */
#include "tools/modwriter/song_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "tools/modwriter/number_settings.h"

namespace vantrel::modwriter {
namespace {

// One word of a line; quoted marks text that stood between double quotes, which NameArgument then
// takes whole, and the quotes themselves are not kept.
struct Token {
    std::string text;
    bool quoted = false;
};

// The line being parsed: its 1-based number for messages, its text after StripComment, and its
// tokens, which stay empty for pattern rows because PatternLine reads the text itself.
struct Line {
    int number = 0;
    std::string text;  // without comment, trimmed
    std::vector<Token> tokens;
};

// OperatorLine checks this before adding an operator, so a recipe holds at most six.
constexpr size_t kMaxOperators = 6;

// Filter cutoffs: the highest is half the highest synthesis rate, above which no rendered
// sample holds anything to filter.
constexpr double kLowestCutoff = 20.0;
constexpr double kHighestCutoff = 22050.0;
constexpr double kShortestSweep = 0.001, kLongestSweep = 10.0;  // of a cutoff, in seconds

// The entries of the number setting `key`, for every format; empty when `key` is no such setting.
std::span<const NumberSetting> NumberEntries(std::string_view key) {
    // A keyword's entries are found as one adjacent run: from its first match up to the next entry
    // with another keyword. The entries of one keyword must therefore lie together in the table; a
    // keyword with no entry gives an empty span at the end.
    const std::span<const NumberSetting> all = NumberSettings();
    auto first =
        std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.keyword == key; });
    auto last = std::find_if(first, all.end(), [&](const auto& e) { return e.keyword != key; });
    return {first, last};
}

bool IsSongSetting(const std::string& key) {
    // A key counts as a song setting when it is one of these word-valued keys or a number setting
    // whose first entry writes a Song field. Parse uses this to reject song settings once the
    // header is over.
    static const char* keys[] = {"format", "title", "frequencies", "orders", "channel-pan"};
    const std::span<const NumberSetting> numbers = NumberEntries(key);
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys) ||
           (!numbers.empty() && IsSongField(numbers.front().field));
}

// Source text repeated in a message, cut short so that a runaway word (a file that is no song,
// a missing line break) cannot flood the terminal. The cut keeps UTF-8 characters whole.
std::string Clip(std::string_view text) {
    // Example: a 100-byte word gives its first 40 bytes, fewer if byte 40 continues a UTF-8
    // character, followed by '... (100 bytes)'.
    constexpr size_t kLongest = 40;
    if (text.size() <= kLongest) return std::string(text);
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Newline is not among these because Parse has already split the text on it; '\r' is, so CRLF line
// ends are trimmed away.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// A '#' opens a comment only at the start of a word, so that note names like C#4 survive.
std::string StripComment(std::string_view raw) {
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Each double quote toggles the quoted state, so a '#' inside quoted text is kept as part
        // of it.
        if (raw[i] == '"') quoted = !quoted;
        if (!quoted && raw[i] == '#' && (i == 0 || IsSpace(raw[i - 1]))) {
            return Trim(raw.substr(0, i));
        }
    }
    return Trim(raw);
}

// Splits on spaces and tabs. A token that begins with a double quote runs to the next quote, may
// contain spaces and loses both quotes; a quote inside a word is an ordinary character.
std::vector<Token> Tokenize(const std::string& text, int line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            ++i;
            continue;
        }
        Token t;
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            // A missing closing quote is a fault rather than taking the rest of the line.
            if (end == std::string::npos) throw SongError(line, "unterminated quoted text");
            t.text = text.substr(i + 1, end - i - 1);
            t.quoted = true;
            // Text right after a closing quote starts a new token: '"a"b' gives 'a' and then 'b'.
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !IsSpace(text[end])) ++end;
            t.text = text.substr(i, end - i);
            i = end;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// Only the whole string counts: an empty string, trailing characters or a value beyond long all
// give nullopt. from_chars takes a leading minus but no plus sign and no spaces.
std::optional<long> ToInt(std::string_view s, int base = 10) {
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// strtod needs a terminated string, hence the copy. The whole text must be consumed and the result
// finite, which refuses 'inf', 'nan' and overflowing values such as 1e999.
std::optional<double> ToReal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string copy(s);
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Holds the state of parsing one text; Parse never resets it, and ParseSong builds a fresh Parser
// for each call.
class Parser {
  public:
    Song Parse(std::string_view text);

  private:
    enum class Section { kHeader, kInstrument, kPattern };

    // Reports the current line; after the last line Parse leaves that line's number here, so
    // faults found by Finish without a line of their own point at the end of the text.
    [[noreturn]] void Fail(const std::string& what) const { throw SongError(line_.number, what); }
    // Int and Real read token `index`, where token 0 is the keyword, and fail with 'missing' when
    // the line is shorter or with the range and the offending text when the value is unreadable or
    // out of range.
    long Int(size_t index, long lo, long hi, const char* what, const char* unit = "") const;
    double Real(size_t index, double lo, double hi, const char* what, const char* unit = "") const;
    double Number(size_t index, const NumberSetting& entry) const;
    double Cutoff(size_t index, const char* what) const {
        return Real(index, kLowestCutoff, kHighestCutoff, what, "Hz");
    }
    std::span<const NumberSetting> ForThisFormat(std::span<const NumberSetting> entries) const;
    void ReadNumbers(std::span<const NumberSetting> entries);
    const std::string& Word(size_t index, const char* what) const;
    void ExpectArgs(size_t lo, size_t hi) const;
    std::string NameArgument(size_t from) const;

    void HeaderLine();
    void InstrumentLine();
    void PatternLine();
    void StartInstrument();
    void StartPattern();
    SampleRecipe& Recipe();
    void OperatorLine(SampleRecipe& r) const;
    Envelope ParseEnvelope(int max_value) const;
    Cell ParseCell(std::string_view text) const;
    void Finish();
    void CheckSampleData() const;

    Song song_;
    Line line_;
    // Set only by StartInstrument and StartPattern and never returned to kHeader, so song settings
    // are refused once either has appeared.
    Section section_ = Section::kHeader;
    // have_format_ gates every line until 'format' is read; have_channels_ must be set before a
    // pattern, because pattern cells are sized by the channel count.
    bool have_format_ = false, have_channels_ = false;
    // Lines that Finish reports for order, restart and channel-pan faults; orders_line_ keeps the
    // first 'orders' line when several append to the list.
    int orders_line_ = 0, restart_line_ = 0, channel_pan_line_ = 0;
    // Points at the latest instrument in song_.instruments; it is reassigned right after each
    // push_back, which may move the vector's elements.
    Instrument* instrument_ = nullptr;
    // Whether the current instrument's last recipe has already been opened by a 'sample' line or
    // written by a setting; a further 'sample' line then opens a new recipe instead of naming this
    // one.
    bool recipe_started_ = false;
    // Points into patterns_, whose map nodes stay in place when other patterns are added.
    Pattern* pattern_ = nullptr;
    // The last row written in the current pattern, -1 before any; a row without a number takes the
    // one after it.
    int last_row_ = -1;
    // Patterns by number, so they may be defined in any order; Finish moves them into
    // song_.patterns in number order.
    std::map<int, Pattern> patterns_;
    // A keymap line kept until Finish, when the instrument's sample count is final: instrument
    // index, note range, 1-based sample number and source line.
    struct KeyRange {
        int instrument, lo, hi, sample, line;
    };
    std::vector<KeyRange> key_ranges_;
    // The data of every sample but the last one of the current instrument, which may still
    // change.
    size_t sample_bytes_before_ = 0;
};

// What a recipe's sample holds in the module (the synthesiser renders length × rate frames).
size_t SampleBytes(const SampleRecipe& r) {
    // Rounds length × rate and keeps at least one frame; for example 0.5 s at 22050 Hz is 11025
    // frames, which is 22050 bytes at 16 bits.
    const double frames = std::max(1.0, std::round(r.length * r.rate));
    return static_cast<size_t>(frames) * (r.sixteen_bit ? 2 : 1);
}

// " Hz" after a range, or nothing for a number without a unit.
std::string UnitSuffix(const char* unit) {
    return *unit ? std::string(" ") + unit : std::string();
}

long Parser::Int(size_t index, long lo, long hi, const char* what, const char* unit) const {
    if (index >= line_.tokens.size()) Fail(std::string("missing ") + what);
    auto v = ToInt(line_.tokens[index].text);
    // The range test runs on the long before any narrowing, so a huge number is refused instead of
    // wrapping.
    if (!v || *v < lo || *v > hi) {
        Fail(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
             std::to_string(hi) + UnitSuffix(unit) + ", not '" + Clip(line_.tokens[index].text) +
             "'");
    }
    return *v;
}

double Parser::Real(size_t index, double lo, double hi, const char* what, const char* unit) const {
    if (index >= line_.tokens.size()) Fail(std::string("missing ") + what);
    auto v = ToReal(line_.tokens[index].text);
    if (!v || *v < lo || *v > hi) {
        // %g keeps the bounds short in the message, for example '0.125 to 32' or '20 to 22050'.
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        Fail(std::string(what) + " must be a number from " + range + UnitSuffix(unit) + ", not '" +
             Clip(line_.tokens[index].text) + "'");
    }
    return *v;
}

// The number at `index`, read and checked as `entry` describes it.
double Parser::Number(size_t index, const NumberSetting& entry) const {
    // Whole-number fields go through Int, so '2.5' is refused for them; their bounds, held as
    // doubles, are truncated to long.
    if (IsWholeNumber(entry.field)) {
        return static_cast<double>(Int(index, static_cast<long>(entry.lowest),
                                       static_cast<long>(entry.highest), entry.what, entry.unit));
    }
    return Real(index, entry.lowest, entry.highest, entry.what, entry.unit);
}

// The run of entries that holds for this song's format; fails when the setting belongs to the
// other format only.
std::span<const NumberSetting> Parser::ForThisFormat(std::span<const NumberSetting> entries) const {
    // Within one keyword's run, the first stretch of entries that hold for this format is taken,
    // so a keyword may carry separate XM and IT entries, each with its own range.
    const Formats mine = song_.format == Format::kIt ? Formats::kIt : Formats::kXm;
    const auto holds = [&](const NumberSetting& e) {
        return e.formats == Formats::kBoth || e.formats == mine;
    };
    auto first = std::find_if(entries.begin(), entries.end(), holds);
    if (first == entries.end()) {
        // The message names the format the setting does belong to, the opposite of this song's.
        Fail("'" + std::string(entries.front().keyword) + "' is for 'format " +
             (mine == Formats::kIt ? "xm" : "it") + "' only");
    }
    auto last = std::find_if_not(first, entries.end(), holds);
    return {first, last};
}

// Stores each number of the line in the field its entry names.
void Parser::ReadNumbers(std::span<const NumberSetting> entries) {
    // Values bind to entries by position, token i to entry i - 1, and their count must lie between
    // the number of non-optional entries and the number of all entries.
    const size_t required = static_cast<size_t>(std::count_if(
        entries.begin(), entries.end(), [](const NumberSetting& e) { return !e.optional; }));
    ExpectArgs(required, entries.size());
    for (size_t i = 1; i < line_.tokens.size(); ++i) {
        const NumberSetting& entry = entries[i - 1];
        const double value = Number(i, entry);
        // The field is a member pointer into Song, Instrument or SampleRecipe; the branch chosen
        // at compile time from its type casts the checked value to int or uint32_t, and any other
        // pointer type takes the double unchanged.
        std::visit(
            [&](auto field) {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, int Song::*>) {
                    song_.*field = static_cast<int>(value);
                } else if constexpr (std::is_same_v<Field, int Instrument::*>) {
                    instrument_->*field = static_cast<int>(value);
                } else if constexpr (std::is_same_v<Field, int SampleRecipe::*>) {
                    // Recipe() makes the instrument's first recipe when it has none yet and marks
                    // it started.
                    Recipe().*field = static_cast<int>(value);
                } else if constexpr (std::is_same_v<Field, uint32_t SampleRecipe::*>) {
                    Recipe().*field = static_cast<uint32_t>(value);
                } else {
                    Recipe().*field = value;
                }
            },
            entry.field);
    }
}

const std::string& Parser::Word(size_t index, const char* what) const {
    if (index >= line_.tokens.size()) Fail(std::string("missing ") + what);
    return line_.tokens[index].text;
}

// Counts the values after the keyword; tokens[0] always exists, because Parse tokenizes only lines
// whose stripped text is not empty.
void Parser::ExpectArgs(size_t lo, size_t hi) const {
    size_t n = line_.tokens.size() - 1;
    if (n < lo) Fail("'" + Clip(line_.tokens[0].text) + "' needs more values");
    if (n > hi) Fail("too many values after '" + Clip(line_.tokens[0].text) + "'");
}

// A name is one quoted text or the rest of the line.
std::string Parser::NameArgument(size_t from) const {
    // A missing name gives an empty string.
    if (from >= line_.tokens.size()) return {};
    if (line_.tokens[from].quoted) {
        if (from + 1 != line_.tokens.size()) Fail("unexpected text after the quoted name");
        return line_.tokens[from].text;
    }
    // Unquoted words are joined by single spaces, so runs of spaces and tabs between them shrink
    // to one space.
    std::string out;
    for (size_t i = from; i < line_.tokens.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += line_.tokens[i].text;
    }
    return out;
}

Song Parser::Parse(std::string_view text) {
    int number = 0;
    size_t pos = 0;
    // The loop also runs with pos equal to the size, so text without a final newline still yields
    // its last line; text ending in a newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        line_ = Line{};
        line_.number = number;
        line_.text = StripComment(text.substr(pos, end - pos));
        // On the last line end + 1 passes the size, which ends the loop.
        pos = end + 1;
        if (line_.text.empty()) continue;

        // Rows are recognised by their first character before tokenizing, and only inside a
        // pattern; anywhere else such a line is tokenized like a setting.
        const bool row = line_.text[0] == '|' || (line_.text[0] >= '0' && line_.text[0] <= '9');
        if (section_ == Section::kPattern && row) {
            PatternLine();
            continue;
        }
        line_.tokens = Tokenize(line_.text, number);
        const std::string& key = line_.tokens[0].text;
        if (!have_format_) {
            // Until 'format' is read, every line must be that setting, so the format is known
            // before any other setting or limit depends on it.
            if (key != "format") Fail("the first line must be 'format xm' or 'format it'");
            ExpectArgs(1, 1);
            const std::string& f = line_.tokens[1].text;
            if (f == "xm") {
                song_.format = Format::kXm;
            } else if (f == "it") {
                song_.format = Format::kIt;
                song_.mix_volume = 48;
            } else {
                Fail("format must be 'xm' or 'it', not '" + Clip(f) + "'");
            }
            have_format_ = true;
            continue;
        }
        // 'instrument' and 'pattern' are accepted in any section and each switches to its own
        // section; inside a pattern, a line that is not a row and not one of these ends in a
        // fault.
        if (key == "instrument") {
            StartInstrument();
        } else if (key == "pattern") {
            StartPattern();
        } else if (section_ == Section::kHeader) {
            HeaderLine();
        } else if (IsSongSetting(key)) {
            Fail("'" + Clip(key) +
                 "' is a song setting: it goes before the first instrument or pattern");
        } else if (section_ == Section::kInstrument) {
            InstrumentLine();
            // The sample-data limit is checked after every instrument line, since a length, rate
            // or bits setting may just have grown the current recipe.
            CheckSampleData();
        } else {
            Fail("expected a pattern row ('| ...' or 'NN | ...'), 'pattern' or 'instrument'");
        }
    }
    // A fresh line carrying the last line's number, so faults from Finish point at the end of the
    // text unless they name a line of their own.
    line_ = Line{};
    line_.number = number;
    // Covers an empty text and a text of only comments and blank lines.
    if (!have_format_) Fail("the song is empty: it needs at least 'format xm' or 'format it'");
    Finish();
    return std::move(song_);
}

void Parser::HeaderLine() {
    const std::string& key = line_.tokens[0].text;
    const bool it = song_.format == Format::kIt;
    if (key == "format") {
        Fail("'format' may be given only once, on the first line");
    } else if (key == "title") {
        song_.title = NameArgument(1);
        // Titles are limited to 25 characters for IT and 20 for XM, counted in bytes.
        const size_t max = it ? 25 : 20;
        if (song_.title.size() > max) {
            Fail("the title is longer than " + std::to_string(max) + " characters");
        }
    } else if (key == "frequencies") {
        ExpectArgs(1, 1);
        const std::string& v = line_.tokens[1].text;
        if (v == "linear") {
            song_.linear_frequencies = true;
        } else if (v == "amiga") {
            song_.linear_frequencies = false;
        } else {
            Fail("frequencies must be 'linear' or 'amiga', not '" + Clip(v) + "'");
        }
    } else if (key == "channel-pan") {
        if (!it) Fail("'" + key + "' is for 'format it' only");
        // Up to 64 pans, each 0..64; a later channel-pan line replaces the list. Its length is
        // matched against 'channels' only in Finish, because the two lines may come in either
        // order.
        ExpectArgs(1, 64);
        song_.channel_pan.clear();
        channel_pan_line_ = line_.number;
        for (size_t i = 1; i < line_.tokens.size(); ++i) {
            song_.channel_pan.push_back(Int(i, 0, 64, "channel pan"));
        }
    } else if (key == "orders") {
        // Each orders line appends, so a long order list may span several lines; the total of 256
        // is checked after appending.
        ExpectArgs(1, 256);
        if (!orders_line_) orders_line_ = line_.number;
        for (size_t i = 1; i < line_.tokens.size(); ++i) {
            song_.orders.push_back(Int(i, 0, 255, "pattern number"));
        }
        if (song_.orders.size() > 256) Fail("more than 256 orders");
    } else if (const auto numbers = NumberEntries(key);
               !numbers.empty() && IsSongField(numbers.front().field)) {
        ReadNumbers(ForThisFormat(numbers));
        // What a number implies beyond its field.
        if (key == "channels") have_channels_ = true;
        if (key == "restart") {
            restart_line_ = line_.number;
            // Checked after the value is stored, so IT accepts only 0, which the Finish check
            // against the order list then also passes.
            if (it && song_.restart != 0) {
                Fail("an IT song always restarts at order 0; use a Bxx jump instead");
            }
        }
    } else {
        Fail("unknown setting '" + Clip(key) + "'");
    }
}

void Parser::StartInstrument() {
    // Up to 99 values: the number and then up to 98 words of name.
    ExpectArgs(1, 99);
    const int number = Int(1, 1, 99, "instrument number");
    const int expected = static_cast<int>(song_.instruments.size()) + 1;
    if (number != expected) {
        Fail("instruments must be numbered 1, 2, 3 ... in order: expected " +
             std::to_string(expected) + ", not " + std::to_string(number));
    }
    // Once a new instrument begins, the previous one's last recipe is final, so its size joins
    // sample_bytes_before_.
    if (instrument_ != nullptr && !instrument_->recipes.empty()) {
        sample_bytes_before_ += SampleBytes(instrument_->recipes.back());
    }
    Instrument ins;
    ins.line = line_.number;
    ins.name = NameArgument(2);
    if (ins.name.size() > 22) Fail("an instrument name may have at most 22 characters");
    song_.instruments.push_back(std::move(ins));
    // Refreshed after push_back, which may have moved every instrument.
    instrument_ = &song_.instruments.back();
    recipe_started_ = false;
    section_ = Section::kInstrument;
}

// Makes the first recipe on demand, so settings written before any 'sample' line shape sample 1;
// the new recipe takes the current line for its messages.
SampleRecipe& Parser::Recipe() {
    if (instrument_->recipes.empty()) {
        SampleRecipe r;
        r.line = line_.number;
        instrument_->recipes.push_back(r);
    }
    recipe_started_ = true;
    return instrument_->recipes.back();
}

// Reads TICK:VALUE points up to the first token without a colon, then the keywords 'sustain N' and
// 'loop A B', each point index checked against the last point. Example: '0:64 10:32 20:0 sustain
// 1' gives three points with sustain at point 1.
Envelope Parser::ParseEnvelope(int max_value) const {
    Envelope env;
    // Point limits: 25 for IT, 12 for XM.
    const size_t max_points = song_.format == Format::kIt ? 25 : 12;
    size_t i = 1;
    for (; i < line_.tokens.size(); ++i) {
        const std::string& t = line_.tokens[i].text;
        size_t colon = t.find(':');
        if (colon == std::string::npos) break;
        auto tick = ToInt(std::string_view(t).substr(0, colon));
        auto value = ToInt(std::string_view(t).substr(colon + 1));
        if (!tick || !value || *tick < 0 || *tick > 65535 || *value < 0 || *value > max_value) {
            Fail("envelope point '" + Clip(t) + "' must be TICK:VALUE with VALUE 0 to " +
                 std::to_string(max_value));
        }
        // Ticks must strictly increase, so two points never share a tick.
        if (!env.points.empty() && *tick <= env.points.back()[0]) {
            Fail("envelope ticks must increase from point to point");
        }
        if (env.points.empty() && *tick != 0) Fail("an envelope starts at tick 0");
        env.points.push_back({static_cast<int>(*tick), static_cast<int>(*value)});
    }
    // A line without points fails here, since the first loop found none.
    if (env.points.size() < 2) Fail("an envelope needs at least two TICK:VALUE points");
    if (env.points.size() > max_points) {
        Fail("an envelope may have at most " + std::to_string(max_points) + " points");
    }
    const int last = static_cast<int>(env.points.size()) - 1;
    while (i < line_.tokens.size()) {
        const std::string& t = line_.tokens[i].text;
        if (t == "sustain") {
            // Int reports 'missing' when 'sustain' is the last token.
            env.sustain = Int(i + 1, 0, last, "sustain point");
            i += 2;
        } else if (t == "loop") {
            env.loop_start = Int(i + 1, 0, last, "loop start point");
            // The loop end is bounded below by the loop start, so a loop on one point (A equal to
            // B) is accepted.
            env.loop_end = Int(i + 2, env.loop_start, last, "loop end point");
            i += 3;
        } else {
            Fail("expected TICK:VALUE, 'sustain N' or 'loop A B', not '" + Clip(t) + "'");
        }
    }
    return env;
}

void Parser::InstrumentLine() {
    const std::string& key = line_.tokens[0].text;
    const bool it = song_.format == Format::kIt;
    Instrument& ins = *instrument_;
    // A 'sample' line opens a new recipe only when the current one has been started; otherwise it
    // names the first recipe, making it if the instrument has none.
    if (key == "sample") {
        if (recipe_started_) {
            // The limit is checked before adding, so an instrument never holds more than 16
            // recipes.
            if (ins.recipes.size() >= 16) Fail("an instrument may have at most 16 samples");
            // The previous recipe is final now, so its bytes join the running total before the new
            // one starts.
            sample_bytes_before_ += SampleBytes(ins.recipes.back());
            ins.recipes.emplace_back();
        } else if (ins.recipes.empty()) {
            ins.recipes.emplace_back();
        }
        recipe_started_ = true;
        ins.recipes.back().line = line_.number;
        ins.recipes.back().name = NameArgument(1);
        if (ins.recipes.back().name.size() > 22)
            Fail("a sample name may have at most 22 characters");
        return;
    }
    // Instrument-wide settings.
    if (key == "volume-envelope") {
        ins.volume_envelope = ParseEnvelope(64);
        return;
    }
    if (key == "panning-envelope") {
        ins.panning_envelope = ParseEnvelope(64);
        return;
    }
    // Type names depend on the format: ramp-up is XM only and random IT only. Depth and rate
    // ranges differ too: 0..64 for both in IT, 0..15 and 0..63 in XM.
    if (key == "auto-vibrato") {
        ExpectArgs(4, 4);
        const std::string& t = line_.tokens[1].text;
        if (t == "sine") {
            ins.vibrato_type = VibratoType::kSine;
        } else if (t == "square") {
            ins.vibrato_type = VibratoType::kSquare;
        } else if (t == "ramp-down") {
            ins.vibrato_type = VibratoType::kRampDown;
        } else if (t == "ramp-up" && !it) {
            ins.vibrato_type = VibratoType::kRampUp;
        } else if (t == "random" && it) {
            ins.vibrato_type = VibratoType::kRandom;
        } else {
            Fail(it ? "auto-vibrato type must be sine, square, ramp-down or random"
                    : "auto-vibrato type must be sine, square, ramp-down or ramp-up");
        }
        ins.vibrato_sweep = Int(2, 0, 255, "vibrato sweep");
        ins.vibrato_depth = Int(3, 0, it ? 64 : 15, "vibrato depth");
        ins.vibrato_rate = Int(4, 0, it ? 64 : 63, "vibrato rate");
        return;
    }
    // Ranges are kept and applied in Finish in source order, so a later range overrides an earlier
    // one where they overlap; notes outside every range keep keymap entry 0, the first sample.
    if (key == "keymap") {
        ExpectArgs(3, 3);
        const int lo = ParseNoteName(Word(1, "first note"));
        const int hi = ParseNoteName(Word(2, "last note"));
        // ParseNoteName gives 0 for an unreadable note, and the range must run upwards.
        if (!lo || !hi || hi < lo) Fail("keymap needs FIRST-NOTE LAST-NOTE SAMPLE, e.g. C-0 B-4 2");
        key_ranges_.push_back({static_cast<int>(song_.instruments.size()) - 1, lo, hi,
                               static_cast<int>(Int(3, 1, 16, "sample number")), line_.number});
        return;
    }
    if (key == "nna") {
        if (!it) Fail("'" + key + "' is for 'format it' only");
        ExpectArgs(1, 1);
        static const char* names[] = {"cut", "continue", "off", "fade"};
        const std::string& v = line_.tokens[1].text;
        auto at = std::find(std::begin(names), std::end(names), v);
        if (at == std::end(names)) Fail("nna must be cut, continue, off or fade");
        // The position in the name list is the stored value: cut 0, continue 1, off 2, fade 3.
        ins.nna = static_cast<int>(at - std::begin(names));
        return;
    }
    // The instrument's numbers, and the current sample's.
    if (const auto numbers = NumberEntries(key); !numbers.empty()) {
        ReadNumbers(ForThisFormat(numbers));
        return;
    }

    // Every other setting shapes the current sample.
    SampleRecipe& r = Recipe();
    if (key == "wave") {
        ExpectArgs(1, 2);
        static const std::pair<const char*, Wave> waves[] = {{"sine", Wave::kSine},
                                                             {"square", Wave::kPulse},
                                                             {"pulse", Wave::kPulse},
                                                             {"saw", Wave::kSaw},
                                                             {"triangle", Wave::kTriangle},
                                                             {"noise", Wave::kNoise},
                                                             {"fm", Wave::kFm},
                                                             {"table", Wave::kTable},
                                                             {"string", Wave::kString},
                                                             {"kick", Wave::kKick},
                                                             {"snare", Wave::kSnare},
                                                             {"metal", Wave::kMetal},
                                                             {"clap", Wave::kClap},
                                                             {"tom", Wave::kTom}};
        const std::string& v = line_.tokens[1].text;
        auto at = std::find_if(std::begin(waves), std::end(waves),
                               [&](const auto& w) { return v == w.first; });
        if (at == std::end(waves)) {
            Fail(
                "wave must be sine, square, pulse, saw, triangle, noise, fm, table, string, "
                "kick, snare, metal, clap or tom, not '" +
                Clip(v) + "'");
        }
        r.wave = at->second;
        // 'square' resets the width to 0.5, while a bare 'pulse' keeps whatever width an earlier
        // line set.
        if (v == "square") r.pulse_width = 0.5;
        if (line_.tokens.size() == 3) {
            if (v == "pulse") {
                // The width is checked against the range of the number table's 'width' entry,
                // which this relies on existing.
                r.pulse_width = Number(2, NumberEntries("width").front());
            } else if (v == "noise") {
                const std::string& c = line_.tokens[2].text;
                if (c == "white") {
                    r.noise_colour = NoiseColour::kWhite;
                } else if (c == "pink") {
                    r.noise_colour = NoiseColour::kPink;
                } else if (c == "brown") {
                    r.noise_colour = NoiseColour::kBrown;
                } else {
                    Fail("noise colour must be white, pink or brown, not '" + Clip(c) + "'");
                }
            } else {
                // A third token after any other wave, 'square' included, is a fault.
                Fail("only 'wave pulse' takes a width and only 'wave noise' a colour");
            }
        }
    } else if (key == "pitch") {
        ExpectArgs(1, 1);
        r.pitch = ParseNoteName(line_.tokens[1].text);
        if (!r.pitch) Fail("pitch must be a note such as C-5 or F#3");
    } else if (key == "lowpass") {
        // Two tokens give a fixed cutoff; four give a sweep from CUTOFF to END-CUTOFF over
        // SECONDS.
        if (line_.tokens.size() != 2 && line_.tokens.size() != 4) {
            Fail("lowpass needs CUTOFF or CUTOFF END-CUTOFF SECONDS");
        }
        r.filter = FilterType::kLowPass;
        r.filter_hz = Cutoff(1, "cutoff");
        if (line_.tokens.size() == 4) {
            r.filter_end_hz = Cutoff(2, "end cutoff");
            r.filter_time = Real(3, kShortestSweep, kLongestSweep, "cutoff sweep time", "s");
        }
    } else if (key == "filter") {
        if (line_.tokens.size() != 3 && line_.tokens.size() != 5) {
            Fail("filter needs TYPE CUTOFF or TYPE CUTOFF END-CUTOFF SECONDS");
        }
        const std::string& type = line_.tokens[1].text;
        if (type == "lowpass") {
            r.filter = FilterType::kLowPass;
        } else if (type == "highpass") {
            r.filter = FilterType::kHighPass;
        } else if (type == "bandpass") {
            r.filter = FilterType::kBandPass;
        } else {
            Fail("filter type must be lowpass, highpass or bandpass, not '" + Clip(type) + "'");
        }
        r.filter_hz = Cutoff(2, "cutoff");
        // Cleared first, so a filter line without an end cutoff gives no sweep even after an
        // earlier sweep.
        r.filter_end_hz = 0.0;
        if (line_.tokens.size() == 5) {
            r.filter_end_hz = Cutoff(3, "end cutoff");
            r.filter_time = Real(4, kShortestSweep, kLongestSweep, "cutoff sweep time", "s");
        }
    } else if (key == "table") {
        // Two to 256 values, replacing any earlier table line.
        ExpectArgs(2, 256);
        r.table.clear();
        for (size_t i = 1; i < line_.tokens.size(); ++i) {
            r.table.push_back(static_cast<int>(Int(i, -128, 127, "table value")));
        }
    } else if (key == "bits") {
        ExpectArgs(1, 1);
        const std::string& v = line_.tokens[1].text;
        // Only the tokens '8' and '16' are accepted.
        if (v != "8" && v != "16") Fail("bits must be 8 or 16");
        r.sixteen_bit = v == "16";
    } else if (key == "loop") {
        // With START END the points are explicit frames, the end after the start and both at most
        // 2^24 (16777216); without them explicit_loop is cleared.
        if (line_.tokens.size() != 2 && line_.tokens.size() != 4) {
            Fail("loop needs a type (none, forward, pingpong) and optionally START END");
        }
        const std::string& v = line_.tokens[1].text;
        if (v == "none") {
            r.loop = LoopType::kNone;
        } else if (v == "forward") {
            r.loop = LoopType::kForward;
        } else if (v == "pingpong") {
            r.loop = LoopType::kPingPong;
        } else {
            Fail("loop type must be none, forward or pingpong, not '" + Clip(v) + "'");
        }
        r.explicit_loop = line_.tokens.size() == 4;
        if (r.explicit_loop) {
            if (r.loop == LoopType::kNone) Fail("'loop none' takes no loop points");
            r.loop_start = static_cast<uint32_t>(Int(2, 0, 1 << 24, "loop start"));
            r.loop_end = static_cast<uint32_t>(Int(3, 1, 1 << 24, "loop end"));
            // Only the order of the two points is checked here, not the sample's length.
            if (r.loop_end <= r.loop_start) Fail("the loop end must lie after the loop start");
        }
    } else if (key == "excite") {
        ExpectArgs(1, 1);
        const std::string& v = line_.tokens[1].text;
        if (v != "pluck" && v != "strike") Fail("excite must be pluck or strike");
        r.strike = v == "strike";
    } else if (key == "operator") {
        OperatorLine(r);
    } else {
        Fail("unknown instrument or sample setting '" + Clip(key) + "'");
    }
}

// operator RATIO LEVEL [attack S] [decay S] [sustain L] [feedback F] [carrier]
void Parser::OperatorLine(SampleRecipe& r) const {
    if (line_.tokens.size() < 3) Fail("operator needs RATIO LEVEL, then options");
    // The limit is checked before this operator is read.
    if (r.operators.size() >= kMaxOperators) {
        Fail("a sample may have at most " + std::to_string(kMaxOperators) + " operators");
    }
    Operator op;
    op.ratio = Real(1, 0.125, 32, "operator ratio");
    op.level = Real(2, 0, 32, "operator level");
    // Options may come in any order and may repeat, the last one winning; each valued option takes
    // the next token through ++i, and Real reports it missing when the option ends the line.
    for (size_t i = 3; i < line_.tokens.size(); ++i) {
        const std::string& option = line_.tokens[i].text;
        if (option == "carrier") {
            op.carrier = true;
        } else if (option == "attack") {
            op.attack = Real(++i, 0, 10, "operator attack", "s");
        } else if (option == "decay") {
            op.decay = Real(++i, 0, 10, "operator decay", "s");
        } else if (option == "sustain") {
            op.sustain = Real(++i, 0, 1, "operator sustain");
        } else if (option == "feedback") {
            op.feedback = Real(++i, 0, 4, "operator feedback");
        } else {
            Fail(
                "operator options are attack S, decay S, sustain L, feedback F and "
                "carrier, not '" +
                option + "'");
        }
    }
    r.operators.push_back(op);
}

void Parser::StartPattern() {
    // 'pattern N' alone gives 64 rows; with 'rows R' it gives 1..256.
    if (line_.tokens.size() != 2 && line_.tokens.size() != 4) {
        Fail("a pattern starts with 'pattern N' or 'pattern N rows R'");
    }
    const int number = Int(1, 0, 255, "pattern number");
    int rows = 64;
    if (line_.tokens.size() == 4) {
        if (line_.tokens[2].text != "rows") Fail("expected 'rows' after the pattern number");
        rows = Int(3, 1, 256, "row count");
    }
    // Duplicate numbers are caught through patterns_, before the channel check.
    if (patterns_.count(number)) Fail("pattern " + std::to_string(number) + " is defined twice");
    if (!have_channels_) Fail("'channels' must be given before the first pattern");
    Pattern& p = patterns_[number];
    p.line = line_.number;
    p.rows = rows;
    // Every cell starts empty, so rows and channels that are never written stay empty.
    p.cells.assign(static_cast<size_t>(rows) * song_.channels, Cell{});
    p.row_lines.assign(rows, 0);
    pattern_ = &p;
    // Row numbering starts again, so an unnumbered first row is row 0.
    last_row_ = -1;
    section_ = Section::kPattern;
}

// A row is 'NN | cell | cell ...' or '| cell ...'; an unnumbered row takes the row after the last
// one. Example: '| a', '5 | b', '| c' fill rows 0, 5 and 6.
void Parser::PatternLine() {
    std::string_view text = line_.text;
    int row = last_row_ + 1;
    if (text[0] != '|') {
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        // At least one digit is present, since Parse sends lines here only when they start with a
        // bar or a digit; ToInt fails only when the digits do not fit a long.
        auto number = ToInt(text.substr(0, digits));
        size_t bar = digits;
        while (bar < text.size() && IsSpace(text[bar])) ++bar;
        if (bar >= text.size() || text[bar] != '|') {
            Fail("a row number must be followed by '|'");
        }
        // Row numbers must increase, so no row is written twice.
        if (number && *number <= last_row_) {
            Fail("row " + Clip(text.substr(0, digits)) + " does not come after the previous row " +
                 std::to_string(last_row_));
        }
        // Checked while still a long: a number past the int range would wrap to a negative row.
        // Digits that no long can hold lie beyond every pattern too.
        if (!number || *number >= pattern_->rows) {
            Fail("row " + Clip(text.substr(0, digits)) + " lies beyond the pattern's " +
                 std::to_string(pattern_->rows) + " rows");
        }
        row = static_cast<int>(*number);
        text = text.substr(bar);
    }
    // Reached by an unnumbered row that would follow the pattern's last row.
    if (row >= pattern_->rows) {
        Fail("row " + std::to_string(row) + " lies beyond the pattern's " +
             std::to_string(pattern_->rows) + " rows");
    }
    // After a row number, text was cut at the bar, so in both cases it starts with '|'.
    text = text.substr(1);  // the first '|'
    std::vector<std::string_view> cells;
    // Splitting at every bar gives one piece per cell, the piece after the last bar included.
    while (true) {
        size_t bar = text.find('|');
        cells.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos) break;
        text = text.substr(bar + 1);
    }
    // A closing bar leaves an empty last piece, dropped so '| a | b |' is two cells; a row of just
    // '|' keeps its one empty cell.
    if (cells.size() > 1 && Trim(cells.back()).empty()) cells.pop_back();  // a closing '|'
    // Fewer cells than channels leave the remaining channels empty.
    if (static_cast<int>(cells.size()) > song_.channels) {
        Fail("the row has " + std::to_string(cells.size()) + " cells but the song has " +
             std::to_string(song_.channels) + " channels");
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        // Cells are row-major: row × channels + channel.
        pattern_->cells[static_cast<size_t>(row) * song_.channels + c] = ParseCell(cells[c]);
    }
    pattern_->row_lines[row] = line_.number;
    last_row_ = row;
}

// Only uppercase hex digits count, so an effect parameter such as '0f' is not read.
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Each word is classed by its shape into one of four fields, which must come in the order note,
// instrument, volume, effect; a placeholder ('...', '---', '..') skips one field. Fields may be
// left out, so 'C-5 A0F' sets only a note and an effect.
Cell Parser::ParseCell(std::string_view text) const {
    Cell cell;
    std::vector<std::string> words;
    // Words are split by Tokenize, so tabs separate them as spaces do.
    for (const Token& t : Tokenize(std::string(text), line_.number)) words.push_back(t.text);
    int next = 0;  // 0 note, 1 instrument, 2 volume, 3 effect
    for (const std::string& w : words) {
        int field;
        if (w == "..." || w == "---" || w == "..") {
            // The test runs before next is raised, so a fifth placeholder, or one after an effect,
            // fails.
            if (next > 3) Fail("too many fields in cell '" + Clip(Trim(text)) + "'");
            ++next;
            continue;
        }
        if (w == "===" || w == "^^^" || w == "~~~") {
            field = 0;
            // '===' is note off, '^^^' note cut, '~~~' note fade.
            cell.note = w == "===" ? kNoteOff : w == "^^^" ? kNoteCut : kNoteFade;
        } else if (int note = ParseNoteName(w)) {
            field = 0;
            cell.note = static_cast<uint8_t>(note);
        } else if (w.size() == 2 && std::isdigit(static_cast<unsigned char>(w[0])) &&
                   std::isdigit(static_cast<unsigned char>(w[1]))) {
            field = 1;
            // Exactly two decimal digits, so instruments are 01..99.
            cell.instrument = static_cast<uint8_t>(std::stoi(w));
            if (cell.instrument == 0) Fail("instrument 00 does not exist; use '..' for none");
        } else if (w.size() == 3 && w[0] >= 'a' && w[0] <= 'z' &&
                   std::isdigit(static_cast<unsigned char>(w[1])) &&
                   std::isdigit(static_cast<unsigned char>(w[2]))) {
            field = 2;
            // A lowercase letter and two decimal digits, e.g. 'v40' gives command 'v' with value
            // 40; v and p go up to 64, the other letters up to 15.
            const int v = (w[1] - '0') * 10 + (w[2] - '0');
            static const std::string letters = "vpabcdghulr";
            if (letters.find(w[0]) == std::string::npos) {
                Fail("unknown volume command '" + w + "' (v p a b c d g h u l r)");
            }
            const int max = (w[0] == 'v' || w[0] == 'p') ? 64 : 15;
            if (v > max) Fail("volume command '" + w + "' goes up to " + std::to_string(max));
            cell.volume_command = w[0];
            cell.volume_value = static_cast<uint8_t>(v);
        } else if (w.size() == 3 &&
                   ((w[0] >= '0' && w[0] <= '9') || (w[0] >= 'A' && w[0] <= 'Z')) && IsHex(w[1]) &&
                   IsHex(w[2])) {
            // A digit or uppercase letter and two uppercase hex digits, e.g. 'A0F' gives effect
            // 'A' with parameter 0x0F; only the letters in `effects` are accepted.
            field = 3;
            static const std::string effects = "0123456789ABCDEFGHKLPRTX";
            if (effects.find(w[0]) == std::string::npos) Fail("unknown effect '" + w + "'");
            cell.effect = w[0];
            cell.parameter = static_cast<uint8_t>(std::stoi(w.substr(1), nullptr, 16));
            // The parameter's high nibble must be 1 or 2, e.g. X1y or X2y.
            if (w[0] == 'X' && (cell.parameter >> 4) != 1 && (cell.parameter >> 4) != 2) {
                Fail("effect X takes X1y or X2y");
            }
        } else {
            Fail("cannot read '" + Clip(w) + "' in cell '" + Clip(Trim(text)) +
                 "' (note, instrument, volume, effect)");
        }
        // A field that comes before one already read is out of order, e.g. an instrument after a
        // volume.
        if (field < next) {
            Fail("'" + Clip(w) + "' is out of place in cell '" + Clip(Trim(text)) +
                 "': the order is note, instrument, volume, effect");
        }
        next = field + 1;
    }
    return cell;
}

void Parser::CheckSampleData() const {
    if (instrument_->recipes.empty()) return;
    // Bytes of every finished recipe plus the current last one, so a line that grows a sample past
    // the song's limit fails at that line.
    const size_t total = sample_bytes_before_ + SampleBytes(instrument_->recipes.back());
    if (total > kMaxSampleBytes) {
        Fail("the samples so far hold " + std::to_string(total) + " bytes; a song holds at most " +
             std::to_string(kMaxSampleBytes >> 20) + " MiB of sample data");
    }
}

void Parser::Finish() {
    if (!have_channels_) Fail("the song has no 'channels' line");
    if (song_.orders.empty()) Fail("the song has no 'orders' line");
    for (const Instrument& ins : song_.instruments) {
        // Reported at the instrument's own line rather than at the end of the text.
        if (ins.recipes.empty()) throw SongError(ins.line, "the instrument has no sample");
    }
    for (const KeyRange& k : key_ranges_) {
        // k.instrument is the index saved when the keymap line was read; k.sample is 1-based and
        // stored in the keymap 0-based.
        Instrument& ins = song_.instruments[k.instrument];
        if (k.sample > static_cast<int>(ins.recipes.size())) {
            throw SongError(k.line, "the instrument has no sample " + std::to_string(k.sample));
        }
        // Notes from ParseNoteName run 1..120, so n - 1 stays within the 120 entries.
        for (int n = k.lo; n <= k.hi; ++n) ins.keymap[n - 1] = static_cast<uint8_t>(k.sample - 1);
    }
    // The pattern list runs from 0 to the highest number defined or ordered. Example: patterns 0
    // and 3 with orders '0 3' give four patterns, 1 and 2 being empty.
    int highest = -1;
    for (int o : song_.orders) highest = std::max(highest, o);
    if (!patterns_.empty()) highest = std::max(highest, patterns_.rbegin()->first);
    for (int o : song_.orders) {
        if (!patterns_.count(o)) {
            throw SongError(orders_line_, "the order list uses pattern " + std::to_string(o) +
                                              ", which is not defined");
        }
    }
    // The restart default of 0 always passes, since the order list is not empty here.
    if (song_.restart >= static_cast<int>(song_.orders.size())) {
        throw SongError(restart_line_, "the restart position lies beyond the order list");
    }
    // Numbers skipped between defined patterns become empty 64-row patterns.
    for (int n = 0; n <= highest; ++n) {
        auto at = patterns_.find(n);
        if (at != patterns_.end()) {
            song_.patterns.push_back(std::move(at->second));
        } else {
            Pattern empty;
            empty.cells.assign(static_cast<size_t>(64) * song_.channels, Cell{});
            empty.row_lines.assign(64, 0);
            song_.patterns.push_back(std::move(empty));
        }
    }
    // When given, channel-pan must list exactly one pan per channel.
    if (song_.format == Format::kIt && !song_.channel_pan.empty() &&
        static_cast<int>(song_.channel_pan.size()) != song_.channels) {
        throw SongError(channel_pan_line_,
                        "channel-pan lists " + std::to_string(song_.channel_pan.size()) +
                            " channels but the song has " + std::to_string(song_.channels));
    }
}

}  // namespace

// A note is three characters: letter, '-' or '#', then an octave digit; the result is octave × 12
// + semitone + 1, so C-0 is 1, C-5 is 61, F#3 is 43 and B-9 is 120. Flats, lowercase and other
// text give 0, which callers treat as no note.
int ParseNoteName(std::string_view text) {
    if (text.size() != 3) return 0;
    // Two characters per semitone, from C upwards.
    static const char names[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
    for (int i = 0; i < 12; ++i) {
        if (text[0] == names[2 * i] && text[1] == names[2 * i + 1] && text[2] >= '0' &&
            text[2] <= '9') {
            return (text[2] - '0') * 12 + i + 1;
        }
    }
    return 0;
}

Song ParseSong(std::string_view text) {
    // A fresh Parser each time, since Parse relies on its state starting empty.
    return Parser().Parse(text);
}

}  // namespace vantrel::modwriter
