// The two bitmap fonts of the program's texts, built into it as constant data: SystemFont()
// (proportional, 13 pixels high, bold strokes) for the title and TerminalFont() (fixed pitch,
// 6 x 8 pixel cells) for the menu. Both cover printable ASCII; every other byte draws as '?'.
// The fonts live for the whole run and may be used from any thread.
#pragma once

#include "platform/paint/bitmap_font.h"

namespace vantrel::assets {

const paint::BitmapFont& SystemFont();
const paint::BitmapFont& TerminalFont();

}  // namespace vantrel::assets
