// The text the sine scroller runs: single-byte characters, position p (from 1) being element
// p - 1. It opens with spaces, holds one carriage return and line feed, and ends with a run of
// spaces; every other byte has a cell in the scroller's font once upper-cased. Constant data.
#pragma once

#include <string_view>

namespace vantrel::effects {

inline constexpr int kScrollTextLength = 3336;
inline constexpr int kScrollTextLeadingSpaces = 11;
inline constexpr int kScrollTextLineBreak = 974;        // the position of the carriage return
inline constexpr int kScrollTextTrailingSpaces = 3301;  // spaces from this position to the end

std::string_view ScrollText();

}  // namespace vantrel::effects
