// The settings of a song source that are a keyword and a fixed row of numbers ("tempo 125",
// "echo 0.25 0.45 0.5"): one entry per number, binding it to a field of the song, of the
// instrument or of the sample being written, with its range, unit and formats. The parser reads
// every such setting from this table; assets/songs/FORMAT.md lists the same table for composers.
// Constant data; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

enum class Formats { kBoth, kXm, kIt };

// Where a number goes. Integer fields take whole numbers only.
using NumberField = std::variant<int Song::*, int Instrument::*, int SampleRecipe::*,
                                 uint32_t SampleRecipe::*, double SampleRecipe::*>;

struct NumberSetting {
    const char* keyword;
    NumberField field;
    double lowest, highest;  // both allowed
    const char* unit;        // "" for a plain count or level
    Formats formats;
    const char* what;       // the number's name in messages and in the format's description
    bool optional = false;  // may be left off; only a setting's last numbers are
};

// A setting's numbers are consecutive entries, first number first. A keyword whose range
// differs between the formats has one run of entries per format.
std::span<const NumberSetting> NumberSettings();

inline bool IsWholeNumber(const NumberField& field) {
    return !std::holds_alternative<double SampleRecipe::*>(field);
}

inline bool IsSongField(const NumberField& field) {
    return std::holds_alternative<int Song::*>(field);
}

}  // namespace vantrel::modwriter
