#include "effects/scroll_text.h"

#include <array>

namespace vantrel::effects {

namespace {

// The text is written as a list of pieces; one space joins two pieces, and kPause adds a
// longer gap where the reader needs a breath. The code below pads each half with spaces to
// its fixed length. The font has no '#', so the disk's number is written without it.
constexpr std::string_view kPause = "      ";

// Positions 12 to 973: the hello, what the disk is and the keys.
constexpr std::string_view kBeforeLineBreak[] = {
    "Hello there, and welcome to Vantrel'n'Beeps 02!",
    kPause,
    "This is a music disk: fourteen chip tunes in one little program, thirteen of them in the "
    "XM format and one in IT, played while the checkerboard spins behind the menu and this "
    "wobbly scroller rides its wave.",
    kPause,
    "Nothing to install, no files to load: every note and every pixel you see lives inside the "
    "program itself.",
    "The tunes were written in our own little song language and turned into real tracker "
    "modules while the program was built, so what you hear is exactly what a tracker would "
    "play.",
    kPause,
    "Fourteen tunes, five musicians, one small window: that is the whole disk.",
    kPause,
    "Here is how it works:",
    "press up and down to move the bar through the track list, and enter to play the tune "
    "under the bar.",
    "Alt+enter switches to full screen and back again, and esc ends the show.",
    kPause,
    "A tune keeps looping until you pick another one, so lean back, turn the volume up a "
    "little and let the music play!",
};

// Positions 976 to 3300: the tracks, greetings and the sign-off.
constexpr std::string_view kAfterLineBreak[] = {
    "Now for the music, in the order of the menu:",
    kPause,
    "1: Neon Overture by Pixelfox ...",
    "2: Impulse Drive by Tarnwave ...",
    "3: Copper Bars by Moxie ...",
    "4: Sine Rider by Pixelfox ...",
    "5: Checkerboard Dawn by Glimmer ...",
    "6: Vector Rain by Tarnwave ...",
    "7: Midnight Bitshift by Moxie ...",
    kPause,
    "8: Four Voices by Glimmer ...",
    "9: Tin Garden by Keyjam ...",
    "10: Square Dance by Pixelfox ...",
    "11: Old Periods by Moxie ...",
    "12: Chip Lullaby by Glimmer ...",
    "13: Bassline Bingo by Tarnwave ...",
    "14: Long Goodbye by Keyjam.",
    kPause,
    "A big thank you to our five musicians, Pixelfox, Tarnwave, Moxie, Glimmer and Keyjam, "
    "for the tunes, the late nights and the endless patience with our deadlines!",
    kPause,
    "Pixelfox opens the disk and Keyjam closes it with a long goodbye; in between, Tarnwave, "
    "Moxie and Glimmer take turns at the keyboard, from copper bars and vector rain to a chip "
    "lullaby.",
    kPause,
    "Which one is your favourite? We would love to know!",
    kPause,
    "Greetings fly out to all our friends in the scene:",
    "Copperline Crew ... The Raster Rats ... Hexagon Fields ... Subpixel Society ... "
    "Modem Tigers ... Dither Brothers ... Scanline Saints ... Chipforge ... Blitter Beach ... "
    "Paper Tape Pirates ... Sawtooth Sisters ... Interrupt Request ... Phosphor Lane ... "
    "Kilobyte Kids ... Pixel Harbour ... The Bit Shifters Union ... and everybody who still writes "
    "tunes in four channels and squeezes "
    "effects into too few bytes.",
    kPause,
    "Special hellos to everyone we met at the last party: it was loud, it was late and it "
    "was great fun. See you at the next one!",
    kPause,
    "A word on the screen you are watching: the checkerboard is turned and zoomed a little "
    "more every frame, the letters ride a wave made of two sines, and the colour bars above "
    "and below each letter swing back and forth along the text.",
    kPause,
    "All of it is drawn one column at a time, just like in the old days.",
    kPause,
    "Credits for this disk: music by the five names above, code and the spinning checkerboard "
    "by the Vantrel coders, these letters drawn pixel by pixel in six shades of grey, and the "
    "colour bars mixed once around the rainbow.",
    kPause,
    "Want to join us? Whether you make music, pixels or code, come and say hello at the next "
    "party!",
    kPause,
    "That is all from us for now. Thanks for listening!",
    "Keep the music playing, and keep on making things!",
    kPause,
    "Vantrel signing off ... take care, bye!",
};

constexpr std::size_t kLineBreakIndex = kScrollTextLineBreak - 1;
constexpr std::size_t kTrailingSpacesIndex = kScrollTextTrailingSpaces - 1;

// Writes the pieces joined by single spaces from text[at] on; everything must end before
// text[end]. A text that does not fit stops the build.
template <std::size_t N>
consteval std::size_t Put(std::array<char, kScrollTextLength>& text, std::size_t at,
                          std::size_t end, const std::string_view (&pieces)[N]) {
    for (std::size_t k = 0; k < N; ++k) {
        if (k > 0) ++at;  // the joining space; the array is all spaces already
        for (char ch : pieces[k]) {
            if (at >= end) throw "the scroll text does not fit its place";
            text[at++] = ch;
        }
    }
    return at;
}

consteval std::array<char, kScrollTextLength> BuildScrollText() {
    std::array<char, kScrollTextLength> text{};
    text.fill(' ');
    Put(text, kScrollTextLeadingSpaces, kLineBreakIndex, kBeforeLineBreak);
    text[kLineBreakIndex] = '\r';
    text[kLineBreakIndex + 1] = '\n';
    Put(text, kLineBreakIndex + 2, kTrailingSpacesIndex, kAfterLineBreak);
    return text;
}

constexpr std::array<char, kScrollTextLength> kScrollText = BuildScrollText();

}  // namespace

std::string_view ScrollText() {
    return {kScrollText.data(), kScrollText.size()};
}

}  // namespace vantrel::effects
