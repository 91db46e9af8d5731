#include "assets/images/program_icon.h"

#include <cstdint>
#include <string_view>

#include "assets/fonts/glyph_art.h"
#include "assets/images/image_makers.h"

namespace vantrel::assets {

namespace {

using paint::Color32;
using paint::OpaqueColor;

constexpr std::string_view kIconText = "#02";

// Condensed letters, four cells wide so that three of them, two gaps and the outline fill
// the sixteen columns.
constexpr std::string_view kIconArt = R"art(
height 10
spacing 1

char '#'
.#.#
.#.#
.#.#
####
.#.#
.#.#
####
.#.#
.#.#
.#.#

char '0'
.##.
#..#
#..#
#..#
#..#
#..#
#..#
#..#
#..#
.##.

char '2'
.##.
#..#
...#
...#
..#.
.#..
#...
#...
#...
####
)art";
VANTREL_GLYPH_ART(kIconGlyphs, kIconArt);

constexpr int kInkLeft = 1;  // the first letter's column
static_assert(kIconInkBottom - kIconInkTop == kIconGlyphs_summary.height);

// The checkerboard: squares of two cells, every other one coloured, from the picture's
// purple-red at the top to its red at the bottom, the rest black.
constexpr int kSquareCells = 2;
constexpr Color32 kTopSquare = OpaqueColor(0x9C0063);
constexpr Color32 kBottomSquare = OpaqueColor(0xFF0000);
constexpr Color32 kBlack = OpaqueColor(0x000000);

// From this size up a cell is three pixels or more, room for the chrome's bevel.
constexpr int kBevelFromSize = 48;
constexpr int kBevelPerPixels = 64;  // one bevel pixel per this many pixels of icon size

// Palette places of the chrome, as in the logo.
constexpr int kDarkEdge = 1;
constexpr int kPaleEdge = 13;
constexpr int kWhiteEdge = 14;

Color32 Mix(Color32 a, Color32 b, int num, int den) {
    auto channel = [&](int shift) {
        const int from = static_cast<int>(a >> shift & 0xFF);
        const int to = static_cast<int>(b >> shift & 0xFF);
        return static_cast<std::uint32_t>(from + ((to - from) * num + den / 2) / den) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Chrome: the upper half of a letter darkens from the lightest blue downward, the lower half
// starts near the darkest and brightens again, so the letters show a horizon line. `depth` is
// the pixel's row within the letters, out of `height`.
int BodyShade(int depth, int height) {
    const int half = height / 2;
    if (depth < half) return kLogoShades - 1 - depth * 8 / (half > 1 ? half - 1 : 1);
    const int lower = height - half - 1;
    return 2 + (depth - half) * 7 / (lower > 0 ? lower : 1);
}

class IconPainter {
  public:
    explicit IconPainter(int size) : size_(size) {}

    // The cell under the centre of pixel (x, y).
    int Cell(int pixel) const { return (2 * pixel + 1) * kIconGrid / (2 * size_); }
    bool InkAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < size_ && y < size_ && IconInk(Cell(x), Cell(y));
    }
    // The black band behind the lettering, one cell wider than it above and below.
    bool BandAt(int y) const { return Cell(y) >= kIconInkTop - 1 && Cell(y) <= kIconInkBottom; }

    Color32 Pixel(int x, int y) const {
        if (InkAt(x, y)) return kLogoPalette[static_cast<std::size_t>(ChromeShade(x, y))];
        if (BandAt(y)) return kBlack;
        const int column = Cell(x) / kSquareCells;
        const int row = Cell(y) / kSquareCells;
        if ((column + row) % 2 != 0) return kBlack;
        return Mix(kTopSquare, kBottomSquare, row, kIconGrid / kSquareCells - 1);
    }

  private:
    int ChromeShade(int x, int y) const {
        if (size_ >= kBevelFromSize) {
            const int bevel = size_ / kBevelPerPixels > 1 ? size_ / kBevelPerPixels : 1;
            if (!InkAt(x, y - bevel)) return kWhiteEdge;
            if (!InkAt(x - bevel, y)) return kPaleEdge;
            if (!InkAt(x, y + bevel) || !InkAt(x + bevel, y)) return kDarkEdge;
        }
        const int top = FirstPixelOf(kIconInkTop);
        return BodyShade(y - top, FirstPixelOf(kIconInkBottom) - top);
    }
    // The first pixel row (or column) whose centre lies in the given cell.
    int FirstPixelOf(int cell) const {
        int pixel = 0;
        while (pixel < size_ && Cell(pixel) < cell) ++pixel;
        return pixel;
    }

    int size_;
};

}  // namespace

bool IconInk(int column, int row) {
    if (row < kIconInkTop || row >= kIconInkBottom || column < kInkLeft) return false;
    int left = kInkLeft;
    for (char ch : kIconText) {
        const art::ArtGlyph& glyph = *kIconGlyphs.Find(static_cast<unsigned char>(ch));
        if (column < left + glyph.width) {
            return kIconGlyphs.Ink(glyph, column - left, row - kIconInkTop);
        }
        left += glyph.width + kIconGlyphs.spacing;
        if (column < left) return false;  // the gap after a letter
    }
    return false;
}

paint::Bitmap32 MakeProgramIcon(int size) {
    if (size < kMinIconSize || size > kMaxIconSize) return {};
    const IconPainter painter(size);
    paint::Bitmap32 icon(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) icon.SetPixel(x, y, painter.Pixel(x, y));
    return icon;
}

}  // namespace vantrel::assets
