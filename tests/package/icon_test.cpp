// The program's icon must read as "#02" at every installed size, 16 px included: the lettering
// covers a good share of the square, spans most of its width, and stays three separate
// characters with the holes of '#' and '0' open, instead of running into one blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/images/program_icon.h"
#include "platform/paint/color32.h"

namespace vantrel::assets {
namespace {

// Lettering is the blue chrome: lit, and at least as blue as it is red. The checkerboard's
// squares are redder than blue, the outline and the other squares black.
bool IsInk(paint::Color32 c) {
    return (c & 0xFFFFFF) != 0 && paint::BlueOf(c) >= paint::RedOf(c);
}

struct Letter {
    int left, right;  // columns, right exclusive
    int holes;        // enclosed regions without ink
};

struct Reading {
    double ink_share = 0;
    int ink_width = 0, ink_height = 0;  // the bounding box of all lettering
    std::vector<Letter> letters;        // left to right
};

// Splits the icon's lettering into 8-connected pieces and counts, for each, the regions of
// other pixels it encloses (4-connected, not reaching the border).
Reading Read(const paint::Bitmap32& icon) {
    const int size = icon.Width();
    std::vector<int> label(static_cast<std::size_t>(size * size), -1);
    auto at = [&](int x, int y) -> int& { return label[static_cast<std::size_t>(y * size + x)]; };
    auto ink = [&](int x, int y) { return IsInk(icon.Pixel(x, y)); };

    // Fills from (x, y) over pixels of the same kind, giving them `id`.
    auto fill = [&](int x0, int y0, int id, bool of_ink) {
        std::vector<std::pair<int, int>> stack{{x0, y0}};
        at(x0, y0) = id;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!of_ink && dx != 0 && dy != 0) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
                    if (at(nx, ny) != -1 || ink(nx, ny) != of_ink) continue;
                    at(nx, ny) = id;
                    stack.push_back({nx, ny});
                }
            }
        }
    };

    Reading reading;
    int ink_count = 0, left = size, right = 0, top = size, bottom = 0;
    std::vector<Letter> pieces;
    for (int x = 0; x < size; ++x) {  // column by column, so pieces come left to right
        for (int y = 0; y < size; ++y) {
            if (!ink(x, y)) continue;
            ++ink_count;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
            if (at(x, y) == -1) {
                fill(x, y, static_cast<int>(pieces.size()), true);
                pieces.push_back({x, x + 1, 0});
            }
            Letter& piece = pieces[static_cast<std::size_t>(at(x, y))];
            piece.right = std::max(piece.right, x + 1);
        }
    }
    // The background reachable from the border; whatever else is left is a hole, owned by the
    // piece of ink just left of its first pixel.
    constexpr int kOutside = -2;
    for (int i = 0; i < size; ++i) {
        for (const auto& [x, y] : {std::pair{i, 0}, {i, size - 1}, {0, i}, {size - 1, i}}) {
            if (!ink(x, y) && at(x, y) == -1) fill(x, y, kOutside, false);
        }
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 1; x < size; ++x) {
            if (ink(x, y) || at(x, y) != -1) continue;
            const int owner = at(x - 1, y);
            fill(x, y, -3, false);
            if (owner >= 0) ++pieces[static_cast<std::size_t>(owner)].holes;
        }
    }
    reading.ink_share = static_cast<double>(ink_count) / (size * size);
    reading.ink_width = right - left;
    reading.ink_height = bottom - top;
    reading.letters = pieces;
    return reading;
}

TEST(ProgramIcon, ReadsAsHashZeroTwoAtEverySize) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const paint::Bitmap32 icon = MakeProgramIcon(size);
        ASSERT_EQ(icon.Width(), size);
        ASSERT_EQ(icon.Height(), size);
        const Reading reading = Read(icon);
        ASSERT_EQ(reading.letters.size(), 3u) << size << " px: the lettering runs together";
        const int holes[] = {1, 1, 0};  // '#', '0', '2'
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(reading.letters[i].holes, holes[i]) << size << " px, letter " << i;
        }
        EXPECT_GE(reading.ink_share, 0.2) << size << " px";
        EXPECT_GE(reading.ink_width, size * 8 / 10) << size << " px";
        EXPECT_GE(reading.ink_height, size / 2) << size << " px";
    }
}

TEST(ProgramIcon, OpaqueWithTheCheckerboardAtTopAndBottom) {
    for (int size : {16, 48}) {
        const paint::Bitmap32 icon = MakeProgramIcon(size);
        int red_top = 0, red_bottom = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const paint::Color32 c = icon.Pixel(x, y);
                ASSERT_EQ(paint::AlphaOf(c), 255) << x << "," << y;
                const bool red = paint::RedOf(c) > paint::BlueOf(c);
                if (red && y < size / 8) ++red_top;
                if (red && y >= size - size / 8) ++red_bottom;
            }
        }
        // Half of each two-cell row of squares is coloured.
        EXPECT_EQ(red_top, size * size / 16) << size;
        EXPECT_EQ(red_bottom, size * size / 16) << size;
    }
}

TEST(ProgramIcon, NoIconOutsideItsSizes) {
    for (int size : {0, 15, 1025, -16}) EXPECT_TRUE(MakeProgramIcon(size).Empty()) << size;
}

}  // namespace
}  // namespace vantrel::assets
