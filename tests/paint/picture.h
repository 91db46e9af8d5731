// Test helpers: bitmaps whose pixels carry one-letter labels, so that expected results read
// as small pictures of characters.
#pragma once

#include <string>
#include <vector>

#include "platform/paint/bitmap32.h"

namespace vantrel::paint::testing {

// Every pixel the tests set before drawing; shown as '.'.
inline constexpr Color32 kBackground = 0x11223344;

// An opaque pixel labelled c.
constexpr Color32 Label(char c) {
    return 0xFF000000u | static_cast<unsigned char>(c);
}

// A bitmap of the given size whose pixels are labelled 'a', 'b', ... row by row.
inline Bitmap32 LabelledBitmap(int width, int height) {
    Bitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, Label(static_cast<char>('a' + y * width + x)));
    }
    return bitmap;
}

inline Bitmap32 BackgroundBitmap(int width, int height) {
    Bitmap32 bitmap(width, height);
    bitmap.Clear(kBackground);
    return bitmap;
}

// The bitmap as rows of labels: '.' for the background, '?' for any unlabelled value.
inline std::vector<std::string> Picture(const Bitmap32& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Color32 p = bitmap.Pixel(x, y);
            if (p == kBackground) {
                row += '.';
            } else if ((p & 0xFFFFFF00u) == 0xFF000000u && (p & 0xFFu) >= ' ') {
                row += static_cast<char>(p & 0xFFu);
            } else {
                row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vantrel::paint::testing
