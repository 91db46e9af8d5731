// Image 0, the top banner: the title logo in blue chrome on black, above the grey, hue and grey
// rows that frame the screen. The letters are drawn below as 16 x 20 shapes; each shape row
// becomes two pixel rows, and the shading (edges, gradient, drop shadow) is computed from the
// shape.
#include <string_view>

#include "assets/fonts/glyph_art.h"
#include "assets/images/image_makers.h"

namespace vantrel::assets {

namespace {

using paint::Bitmap32;
using paint::Color32;
using paint::OpaqueColor;

// Each character is looked up with Find and the result dereferenced unchecked, so every character
// here, the space included, needs a char entry in kLogoArt; its 19 characters give 18 letter gaps.
constexpr std::string_view kLogoText = "VANTREL'N'BEEPS #02";

// Every shape is 20 rows tall; most are 16 columns wide, the apostrophe 5 and the space 8, so the
// logo's width follows from the text rather than from a fixed advance.
constexpr std::string_view kLogoArt = R"art(
height 20
spacing 0

char 'V'
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
.####......####.
.####......####.
..####....####..
..####....####..
...####..####...
...####..####...
....########....
....########....
.....######.....
.....######.....
......####......
......####......

char 'A'
...##########...
..############..
.###........###.
####........####
####........####
####........####
####........####
####........####
####........####
################
################
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####

char 'N'
####........####
#####.......####
#####.......####
######......####
#######.....####
#######.....####
########....####
########....####
####.####...####
####..####..####
####..####..####
####...####.####
####....########
####....########
####.....#######
####.....#######
####......######
####.......#####
####.......#####
####........####

char 'T'
################
################
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......
......####......

char 'R'
##############..
###############.
####........####
####........####
####........####
####........####
####........####
####........####
####........####
################
##############..
####...####.....
####....####....
####....####....
####.....####...
####......####..
####......####..
####.......####.
####.......####.
####........####

char 'E'
################
################
####............
####............
####............
####............
####............
####............
####............
#############...
#############...
####............
####............
####............
####............
####............
####............
####............
################
################

char 'L'
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
####............
################
################

char '''
#####
#####
#####
#####
#####
#####
.###.
.##..
##...
.....
.....
.....
.....
.....
.....
.....
.....
.....
.....
.....

char 'B'
#############...
###############.
####........####
####........####
####........####
####........####
####........####
####........####
####........####
##############..
##############..
####........####
####........####
####........####
####........####
####........####
####........####
####........####
##############..
#############...

char 'P'
##############..
###############.
####........####
####........####
####........####
####........####
####........####
####........####
####........####
###############.
###############.
####............
####............
####............
####............
####............
####............
####............
####............
####............

char 'S'
..##############
.###############
####............
####............
####............
####............
####............
####............
####............
.###############
###############.
............####
............####
............####
............####
............####
............####
............####
###############.
##############..

char '#'
................
...####..####...
...####..####...
...####..####...
...####..####...
...####..####...
################
################
...####..####...
...####..####...
...####..####...
...####..####...
################
################
...####..####...
...####..####...
...####..####...
...####..####...
...####..####...
................

char '0'
...##########...
..############..
.###........###.
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
####........####
.###........###.
..############..
...##########...

char '2'
..###########...
.#############..
............###.
............####
............####
............####
............####
............####
............####
###############.
################
####............
####............
####............
####............
####............
####............
####............
.###############
..##############

char ' '
........
........
........
........
........
........
........
........
........
........
........
........
........
........
........
........
........
........
........
........
)art";

VANTREL_GLYPH_ART(kLogoGlyphs, kLogoArt);

// The banner's whole size; the logo mask below is allocated at exactly this size.
constexpr int kWidth = 400;
constexpr int kHeight = 57;
constexpr int kLogoTop = 6;  // the logo's rows: 6 .. 50
// Bottom and right bounds are exclusive: the logo area is 45 rows by 337 columns, inside which the
// mask centres the letters.
constexpr int kLogoBottom = 51;
constexpr int kLogoLeft = 33;  // and its columns: 33 .. 369
constexpr int kLogoRight = 370;
constexpr int kRowScale = 2;     // a shape row is two pixel rows
constexpr int kLetterGap = 3;    // blank columns between letters
constexpr int kShadowDepth = 2;  // the drop shadow's offset, right and down
// Rows 51 to 53 stay black from the clear; these three rows are drawn across the full width after
// the logo.
constexpr int kGreyRowTop = 54;
constexpr int kHueRow = 55;
constexpr int kGreyRowBottom = 56;

constexpr Color32 kBlack = OpaqueColor(0x000000);
constexpr Color32 kGrey = OpaqueColor(0x444444);

// Palette places of the shading.
constexpr int kShadowShade = 0;
// Indices into kLogoPalette; 13 and 14 are written over after the gradient is filled, so the bevel
// colours replace whatever the loop put there.
constexpr int kDarkEdgeShade = 1;
constexpr int kPaleEdge = 13;
constexpr int kWhiteEdge = 14;

// Chrome: the upper half of a letter darkens from the lightest blue downward, the lower half
// starts near the darkest and brightens again, so the letters show a horizon line.
int BodyShade(int row, int height) {
    // With the logo's height 40: half is 20, row 0 gives kLogoShades - 1, row 19 gives 8 less, row
    // 20 drops to 2 and row 39 climbs to 9. The divisors half - 1 and height - half - 1 are zero
    // below height 4; 40 keeps them positive.
    const int half = height / 2;
    if (row < half) return kLogoShades - 1 - row * 8 / (half - 1);
    return 2 + (row - half) * 7 / (height - half - 1);
}

// The logo's ink as a mask over the banner, the letters laid side by side.
class LogoMask {
  public:
    // Builds the ink mask once: sums the glyph widths, centres the whole block in the logo area,
    // then stamps each glyph with every shape row doubled.
    LogoMask() {
        int width = 0;
        for (char ch : kLogoText) width += kLogoGlyphs.Find(static_cast<unsigned char>(ch))->width;
        // The shadow's two columns count as width so the letters plus shadow are centred together.
        // Here 16 letters of 16, two apostrophes of 5 and a space of 8 make 274, plus 18 gaps of 3
        // and 2 give 330.
        width += kLetterGap * static_cast<int>(kLogoText.size() - 1) + kShadowDepth;
        // Centring by integer halves: 33 + (337 - 330) / 2 = 36.
        int x = kLogoLeft + (kLogoRight - kLogoLeft - width) / 2;
        const int height = kLogoGlyphs.height * kRowScale + kShadowDepth;
        // Height 40 + 2 = 42, so top_ = 6 + (45 - 42) / 2 = 7; the letters cover rows 7 to 46 and
        // the shadow reaches row 48.
        top_ = kLogoTop + (kLogoBottom - kLogoTop - height) / 2;
        for (char ch : kLogoText) {
            const art::ArtGlyph& glyph = *kLogoGlyphs.Find(static_cast<unsigned char>(ch));
            for (int y = 0; y < kLogoGlyphs.height * kRowScale; ++y) {
                for (int gx = 0; gx < glyph.width; ++gx) {
                    // Indices stay inside ink_ only because the centred block fits the banner; a
                    // longer text or wider glyphs would write past it.
                    if (kLogoGlyphs.Ink(glyph, gx, y / kRowScale)) ink_[top_ + y][x + gx] = true;
                }
            }
            x += glyph.width + kLetterGap;
        }
    }
    // Anything outside the banner reads as no ink, so edge and shadow tests next to the border
    // need no bounds checks of their own.
    bool Ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && ink_[y][x];
    }
    int Top() const { return top_; }

  private:
    // About 22,800 bools, which is why MakeTopBanner keeps a single static instance rather than
    // building one per call.
    bool ink_[kHeight][kWidth] = {};
    int top_ = 0;
};

}  // namespace

// i = 0 gives #001030 and i = 12 gives #90C0F0; i = 6 gives #486890. The + 6 rounds each twelfth
// to the nearest level.
const std::array<Color32, 15> kLogoPalette = [] {
    std::array<Color32, 15> palette{};
    // Even steps from #001030 to #90C0F0, rounded to the nearest level.
    for (std::uint32_t i = 0; i < kLogoShades; ++i) {
        const std::uint32_t red = (0x90 * i + 6) / 12;
        const std::uint32_t green = 0x10 + (0xB0 * i + 6) / 12;
        const std::uint32_t blue = 0x30 + (0xC0 * i + 6) / 12;
        palette[i] = OpaqueColor(red << 16 | green << 8 | blue);
    }
    palette[kPaleEdge] = OpaqueColor(0xC0E0F0);
    palette[kWhiteEdge] = OpaqueColor(0xF0F0F0);
    return palette;
}();

Bitmap32 MakeTopBanner() {
    Bitmap32 image(kWidth, kHeight);
    image.Clear(kBlack);

    // Built on the first call only and reused by later ones; C++ makes this local static's
    // construction happen once even across threads.
    static const LogoMask mask;
    const int letter_height = kLogoGlyphs.height * kRowScale;
    // Only the logo rectangle is shaded; pixels left at shade -1 keep the black from Clear.
    for (int y = kLogoTop; y < kLogoBottom; ++y) {
        for (int x = kLogoLeft; x < kLogoRight; ++x) {
            int shade = -1;
            if (mask.Ink(x, y)) {
                // The tests run in order, so a pixel on both the top and left edge is white, and
                // one on the left and bottom edge is pale. Doubled rows make every horizontal
                // stroke at least two pixels high, so tops and bottoms never fall on the same
                // pixel.
                if (!mask.Ink(x, y - 1)) {
                    shade = kWhiteEdge;
                } else if (!mask.Ink(x - 1, y)) {
                    shade = kPaleEdge;
                } else if (!mask.Ink(x, y + 1) || !mask.Ink(x + 1, y)) {
                    shade = kDarkEdgeShade;
                } else {
                    // Only pixels with ink on all four sides reach the gradient, measured from the
                    // mask's top row.
                    shade = BodyShade(y - mask.Top(), letter_height);
                }
            } else {
                // A blank pixel becomes shadow if ink lies one or two pixels up and to the left,
                // giving a two-pixel offset toward the lower right.
                for (int d = 1; d <= kShadowDepth; ++d) {
                    if (mask.Ink(x - d, y - d)) shade = kShadowShade;
                }
            }
            if (shade >= 0) image.SetPixel(x, y, kLogoPalette[static_cast<std::size_t>(shade)]);
        }
    }

    // Row 1 of the bottom banner is its hue line; reading it from the right mirrors the hue order
    // on this banner. Both images are 400 wide.
    const Bitmap32 bottom = MakeBottomBanner();
    for (int x = 0; x < kWidth; ++x) {
        image.SetPixel(x, kGreyRowTop, kGrey);
        image.SetPixel(x, kHueRow, bottom.Pixel(kWidth - 1 - x, 1));
        image.SetPixel(x, kGreyRowBottom, kGrey);
    }
    return image;
}

}  // namespace vantrel::assets
