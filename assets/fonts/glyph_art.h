// Glyph art: bitmap glyphs written as readable text and turned into bit masks at compile time.
// The fonts and the drawn images (logo letters, scroller glyphs) are kept in this form.
// Everything here is constexpr; a malformed art text stops the build (see CheckGlyphArt).
//
// Format, one item per line (blank lines are ignored):
//   height N        rows of every glyph (1 .. 32), first line
//   spacing N       columns added to each glyph's width to give its advance, second line
//   char 'X'        starts the glyph of character X (any single byte, ' and space included)
//   .##.#           then exactly N rows of '.' (no ink) and '#' (ink), all of one width (1 .. 32)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/paint/bitmap_font.h"

namespace vantrel::assets::art {

struct ArtGlyph {
    unsigned char code = 0;
    int width = 0;
    int first_row = 0;  // index of the glyph's top row in GlyphArt::rows
};

struct ArtSummary {
    int height = 0;
    int spacing = 0;
    int glyphs = 0;
    int bad_line = 0;  // 1-based line of the first fault, 0 when the art is well formed
};

template <std::size_t kGlyphs, std::size_t kRows>
struct GlyphArt {
    int height = 0;
    int spacing = 0;
    std::array<ArtGlyph, kGlyphs> glyphs{};
    std::array<std::uint32_t, kRows> rows{};  // bit x set = ink in column x

    constexpr const ArtGlyph* Find(unsigned char code) const {
        for (const ArtGlyph& glyph : glyphs) {
            if (glyph.code == code) return &glyph;
        }
        return nullptr;
    }
    constexpr bool Ink(const ArtGlyph& glyph, int x, int y) const {
        return (rows[static_cast<std::size_t>(glyph.first_row + y)] >> x & 1u) != 0;
    }
};

namespace detail {

class LineReader {
  public:
    constexpr explicit LineReader(std::string_view text) : text_(text) {}
    // Next line that is not blank; false at the end.
    constexpr bool Next(std::string_view& line) {
        while (pos_ < text_.size()) {
            std::size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos) end = text_.size();
            line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            ++number_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) return true;
        }
        return false;
    }
    constexpr int Number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

constexpr bool ParseSetting(std::string_view line, std::string_view key, int& value) {
    if (line.substr(0, key.size()) != key || line.size() <= key.size() + 1 ||
        line[key.size()] != ' ') {
        return false;
    }
    value = 0;
    for (char c : line.substr(key.size() + 1)) {
        if (c < '0' || c > '9' || value > 1000) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

constexpr bool ParseCharLine(std::string_view line, unsigned char& code) {
    if (line.size() != 8 || line.substr(0, 6) != "char '" || line[7] != '\'') return false;
    code = static_cast<unsigned char>(line[6]);
    return true;
}

constexpr bool IsArtRow(std::string_view line) {
    if (line.empty() || line.size() > 32) return false;
    for (char c : line) {
        if (c != '.' && c != '#') return false;
    }
    return true;
}

// Walks the art once; with out set it also stores the glyphs.
template <typename Out>
constexpr ArtSummary Walk(std::string_view text, Out* out) {
    ArtSummary summary;
    LineReader reader(text);
    std::string_view line;
    if (!reader.Next(line) || !ParseSetting(line, "height", summary.height) || summary.height < 1 ||
        summary.height > 32) {
        summary.bad_line = reader.Number() == 0 ? 1 : reader.Number();
        return summary;
    }
    if (!reader.Next(line) || !ParseSetting(line, "spacing", summary.spacing) ||
        summary.spacing > 32) {
        summary.bad_line = reader.Number();
        return summary;
    }
    bool seen[256] = {};
    int row_index = 0;
    while (reader.Next(line)) {
        unsigned char code = 0;
        if (!ParseCharLine(line, code) || seen[code]) {
            summary.bad_line = reader.Number();
            return summary;
        }
        seen[code] = true;
        int width = 0;
        for (int y = 0; y < summary.height; ++y) {
            if (!reader.Next(line) || !IsArtRow(line) ||
                (y > 0 && static_cast<int>(line.size()) != width)) {
                summary.bad_line = reader.Number();
                return summary;
            }
            width = static_cast<int>(line.size());
            if (out != nullptr) {
                std::uint32_t mask = 0;
                for (int x = 0; x < width; ++x) {
                    if (line[static_cast<std::size_t>(x)] == '#') mask |= std::uint32_t{1} << x;
                }
                out->rows[static_cast<std::size_t>(row_index + y)] = mask;
            }
        }
        if (out != nullptr) {
            out->glyphs[static_cast<std::size_t>(summary.glyphs)] = {code, width, row_index};
        }
        row_index += summary.height;
        ++summary.glyphs;
    }
    if (summary.glyphs == 0) summary.bad_line = reader.Number();
    return summary;
}

struct NoOutput {
    std::array<std::uint32_t, 1> rows;
    std::array<ArtGlyph, 1> glyphs;
};

}  // namespace detail

constexpr ArtSummary Summarize(std::string_view text) {
    return detail::Walk<detail::NoOutput>(text, nullptr);
}

// Fails to compile for malformed art; the template argument names the bad line.
template <int kBadLine>
constexpr bool CheckGlyphArt() {
    static_assert(kBadLine == 0, "malformed glyph art: see the line number in kBadLine");
    return true;
}

template <std::size_t kGlyphs, std::size_t kRows>
constexpr GlyphArt<kGlyphs, kRows> ParseGlyphArt(std::string_view text) {
    GlyphArt<kGlyphs, kRows> art;
    const ArtSummary summary = detail::Walk(text, &art);
    art.height = summary.height;
    art.spacing = summary.spacing;
    return art;
}

// The 256-entry glyph table of a BitmapFont: every byte without a glyph of its own takes the
// glyph of fallback, which the art must hold.
template <std::size_t kGlyphs, std::size_t kRows>
constexpr std::array<paint::Glyph, 256> FontGlyphTable(const GlyphArt<kGlyphs, kRows>& art,
                                                       unsigned char fallback) {
    std::array<paint::Glyph, 256> table{};
    const ArtGlyph* standby = art.Find(fallback);
    for (int code = 0; code < 256; ++code) {
        const ArtGlyph* glyph = art.Find(static_cast<unsigned char>(code));
        if (glyph == nullptr) glyph = standby;
        table[static_cast<std::size_t>(code)] = {
            static_cast<std::uint8_t>(glyph->width),
            static_cast<std::uint8_t>(glyph->width + art.spacing),
            static_cast<std::uint16_t>(glyph->first_row)};
    }
    return table;
}

}  // namespace vantrel::assets::art

// Declares constexpr glyph art `name` parsed from the string view `text`; malformed art stops
// the build.
#define VANTREL_GLYPH_ART(name, text)                                                \
    inline constexpr ::vantrel::assets::art::ArtSummary name##_summary =             \
        ::vantrel::assets::art::Summarize(text);                                     \
    static_assert(::vantrel::assets::art::CheckGlyphArt<name##_summary.bad_line>()); \
    inline constexpr auto name = ::vantrel::assets::art::ParseGlyphArt<              \
        static_cast<std::size_t>(name##_summary.glyphs),                             \
        static_cast<std::size_t>(name##_summary.glyphs * name##_summary.height)>(text)
