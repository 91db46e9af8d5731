#include "effects/scroll_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "assets/track_count.h"
#include "effects/sine_scroller.h"

namespace vantrel::effects {
namespace {

// Position p counted from 1, as the scroller counts.
char At(int p) {
    return ScrollText()[static_cast<std::size_t>(p - 1)];
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

TEST(ScrollTextTest, HasItsFixedShape) {
    ASSERT_EQ(ScrollText().size(), 3336u);
    for (int p = 1; p <= 11; ++p) EXPECT_EQ(At(p), ' ') << p;
    EXPECT_NE(At(12), ' ');  // the text itself starts right after the leading spaces
    for (int p = 3301; p <= 3336; ++p) EXPECT_EQ(At(p), ' ') << p;
    EXPECT_EQ(At(974), '\r');
    EXPECT_EQ(At(975), '\n');
}

TEST(ScrollTextTest, EveryOtherByteHasAGlyphOnceUpperCased) {
    for (int p = 1; p <= 3336; ++p) {
        if (p == 974 || p == 975) continue;
        const char ch = At(p);
        const char upper = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
        int32_t row = 0;
        ASSERT_NE(GlyphOffset(upper, row), -1) << "position " << p << " byte " << int(ch);
    }
}

// A run of spaces as wide as the 400-pixel screen empties the scroller and reads as the end of
// the text; only the run across the end and the start may be that long. The line break takes
// no width, so it does not end a run.
TEST(ScrollTextTest, PausesInsideTheTextStayShort) {
    int run = 0;
    for (int p = 12; p <= 3300; ++p) {
        const char ch = At(p);
        if (ch == ' ' || ch == '\r' || ch == '\n') {
            run += ch == ' ';
            ASSERT_LT(run * 30, 400) << "spaces up to position " << p;
        } else {
            run = 0;
        }
    }
}

TEST(ScrollTextTest, NamesTheDiskEveryTrackAndItsComposer) {
    const std::string text = UpperCase(ScrollText());
    EXPECT_NE(text.find("VANTREL'N'BEEPS 02"), std::string::npos);
    for (const char* key : {"UP", "DOWN", "ENTER", "ALT+ENTER", "ESC"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    // Menu lines read "Title.....(Composer)".
    std::ifstream file(VANTREL_MENU_TXT);
    ASSERT_TRUE(file) << "cannot read the menu text";
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string menu_text = contents.str();
    std::string_view menu = menu_text;
    int tracks = 0;
    while (!menu.empty()) {
        const std::size_t end = menu.find('\n');
        const std::string_view line = menu.substr(0, end);
        menu.remove_prefix(end == menu.npos ? menu.size() : end + 1);
        const std::size_t dots = line.find("..");
        const std::size_t open = line.rfind('(');
        ASSERT_NE(dots, line.npos) << line;
        ASSERT_NE(open, line.npos) << line;
        const std::string title = UpperCase(line.substr(0, dots));
        const std::string composer = UpperCase(line.substr(open + 1, line.size() - open - 2));
        EXPECT_NE(text.find(title + " BY " + composer), std::string::npos) << line;
        ++tracks;
    }
    EXPECT_EQ(tracks, assets::kTrackCount);
}

}  // namespace
}  // namespace vantrel::effects
