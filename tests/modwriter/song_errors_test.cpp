// Broken song sources: each must stop the compiler with the line at fault and a message that
// says what is wrong, and the command-line compiler must then exit with 1, write no module and
// remove no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/modwriter/module_readers.h"
#include "tools/modwriter/song_compiler.h"

namespace vantrel::modwriter {
namespace {

namespace fs = std::filesystem;

// Lines 1-9 of a valid XM song; cases append to it or replace it.
const std::string kHead =
    "format xm\n"          // 1
    "channels 4\n"         // 2
    "orders 0\n"           // 3
    "instrument 1 Lead\n"  // 4
    "  wave square\n"      // 5
    "  length 0.05\n"      // 6
    "pattern 0 rows 8\n"   // 7
    "00 | C-5 01 v64\n"    // 8
    "   | ...\n";          // 9

// An IT song of `samples` samples, 16 to an instrument, all silent but the last, and one note
// that plays the last instrument's last sample. `last_line` receives the line on which the last
// sample begins.
std::string ItSongWithSamples(int samples, int* last_line = nullptr) {
    const int instruments = (samples + 15) / 16;
    char row[32];
    std::snprintf(row, sizeof row, "00 | C-5 %02d\n", instruments);
    std::string text = std::string("format it\nchannels 1\norders 0\npattern 0 rows 4\n") + row;
    int line = 5;
    for (int n = 0; n < samples; ++n) {
        if (n % 16 == 0) {
            text += "instrument " + std::to_string(n / 16 + 1) + "\n";
            ++line;
        }
        text += "  sample\n  length 0.05\n";
        if (last_line != nullptr) *last_line = line + 1;
        line += 2;
        if (n + 1 < samples) {
            text += "  gain 0\n";
            ++line;
        }
    }
    return text + "  keymap C-0 B-9 " + std::to_string((samples - 1) % 16 + 1) + "\n";
}

// An XM song whose samples are `samples` 10-second 16-bit sines at 44100 Hz (882,000 bytes
// each), 16 to an instrument. `last_bits_line` receives the line of the last sample's `bits`.
std::string XmSongOfLongSamples(int samples, int* last_bits_line = nullptr) {
    std::string text = "format xm\nchannels 4\norders 0\npattern 0 rows 4\n00 | C-5 01\n";
    int line = 5;
    for (int n = 0; n < samples; ++n) {
        if (n % 16 == 0) {
            text += "instrument " + std::to_string(n / 16 + 1) + "\n";
            ++line;
        }
        text += "  sample\n  bits 16\n  rate 44100\n  length 10\n";
        if (last_bits_line != nullptr) *last_bits_line = line + 2;
        line += 4;
    }
    return text;
}

int LineOfLastLongSample(int samples) {
    int line = 0;
    XmSongOfLongSamples(samples, &line);
    return line;
}

int LineOfLastSample(int samples) {
    int line = 0;
    ItSongWithSamples(samples, &line);
    return line;
}

// A word far longer than any the format knows, as a file that is no song may hold.
const std::string kRunaway(100000, 'x');

struct BrokenSource {
    const char* what;
    std::string text;
    int line;
    const char* message;  // part of the message
};

const BrokenSource kBroken[] = {
    {"no format line", "title x\nformat xm\n", 1, "first line must be 'format xm'"},
    {"unknown format", "format mod\n", 1, "format must be 'xm' or 'it'"},
    {"empty source", "", 1, "the song is empty"},
    {"unknown setting", "format xm\nchannels 4\nloudness 3\n", 3, "unknown setting 'loudness'"},
    {"too many XM channels", "format xm\nchannels 40\n", 2,
     "channels must be a whole number from 4 to 32"},
    {"IT-only setting in XM", "format xm\nglobal-volume 64\n", 2, "for 'format it' only"},
    {"unterminated title", "format xm\ntitle \"Neon\n", 2, "unterminated quoted text"},
    {"title too long", "format xm\ntitle A Title Far Too Long For XM\n", 2, "longer than 20"},
    {"song setting after an instrument", kHead + "tempo 140\n", 10,
     "goes before the first instrument"},
    {"channel-pan for fewer channels",
     "format it\nchannels 3\nchannel-pan 0 64\norders 0\npattern 0\n", 3,
     "lists 2 channels but the song has 3"},
    {"instrument numbered out of order", "format xm\nchannels 4\ninstrument 2\n", 3,
     "expected 1, not 2"},
    {"unknown wave", kHead + "instrument 2\n  wave sinus\n", 11, "wave must be sine"},
    {"rate above the disk's output rate", kHead + "instrument 2\n  rate 48000\n", 11,
     "rate must be a number from 2000 to 44100"},
    // Half the highest rate: `lowpass` once took cutoffs to 48000 Hz where `filter` stopped.
    {"low-pass cutoff above any sample's band", kHead + "instrument 2\n  lowpass 100 30000 1\n", 11,
     "end cutoff must be a number from 20 to 22050 Hz"},
    {"envelope ticks go back", kHead + "instrument 2\n  volume-envelope 0:64 10:32 5:0\n", 11,
     "ticks must increase"},
    {"sustain point beyond the envelope",
     kHead + "instrument 2\n  volume-envelope 0:64 10:0 sustain 2\n", 11,
     "sustain point must be a whole number from 0 to 1"},
    {"loop beyond the sample", kHead + "instrument 2\n  length 0.01\n  loop forward 10 5000\n", 11,
     "the sample has 221 frames"},
    {"keymap to a missing sample", kHead + "instrument 2\n  wave saw\n  keymap C-5 B-5 2\n", 12,
     "no sample 2"},
    {"instrument without sample", kHead + "instrument 2 Empty\npattern 1\n", 10, "has no sample"},
    {"more cells than channels", kHead + "   | ... | ... | ... | ... | C-5 01\n", 10,
     "5 cells but the song has 4"},
    {"row number goes back", kHead + "05 | C-5\n03 | C-5\n", 11,
     "does not come after the previous row 5"},
    {"row beyond the pattern", kHead + "08 | C-5\n", 10, "beyond the pattern's 8 rows"},
    // Once wrapped to a negative row and wrote outside the pattern's cells.
    {"row number beyond any integer", kHead + "2444000001793484632 | C-5\n", 10,
     "beyond the pattern's 8 rows"},
    {"row number without bar", kHead + "10 C-5\n", 10, "must be followed by '|'"},
    {"unreadable cell word", kHead + "   | H-4 01\n", 10, "cannot read 'H-4'"},
    {"fields out of order", kHead + "   | 01 C-5\n", 10, "out of place"},
    {"volume over 64", kHead + "   | C-5 01 v65\n", 10, "goes up to 64"},
    {"unknown effect", kHead + "   | C-5 01 ... Z01\n", 10, "unknown effect 'Z01'"},
    {"order of a missing pattern", "format xm\nchannels 4\norders 0 3\npattern 0\n", 3,
     "pattern 3, which is not defined"},
    {"restart beyond the orders", "format xm\nchannels 4\norders 0\nrestart 1\npattern 0\n", 4,
     "restart position lies beyond"},
    {"undefined instrument in a row", kHead + "   | C-5 02\n", 10, "instrument 2 is not defined"},
    {"note cut in XM", kHead + "   | ^^^\n", 10, "XM has no note cut"},
    {"XM note above B-8", kHead + "   | C-9 01\n", 10, "XM notes go from C-1 to B-8"},
    {"IT restart", "format it\nchannels 4\nrestart 1\n", 3, "always restarts at order 0"},
    {"IT key off effect", "format it\nchannels 2\norders 0\npattern 0\n00 | C-5 .. ... K00\n", 5,
     "IT has no Kxx"},
    {"IT vibrato speed column", "format it\nchannels 2\norders 0\npattern 0\n00 | C-5 .. u03\n", 5,
     "no 'u' command"},
    {"IT volume slide beyond 9", "format it\nchannels 2\norders 0\npattern 0\n00 | C-5 .. a12\n", 5,
     "a00-a09 only"},
    {"IT Cxx beside a volume", "format it\nchannels 2\norders 0\npattern 0\n00 | C-5 .. v10 C20\n",
     5, "one place for it"},
    // An instrument names its samples in one byte: sample 256 would play as none.
    {"more IT samples than a note table can name", ItSongWithSamples(256), LineOfLastSample(256),
     "at most 255 samples in all"},
    {"runaway setting word", "format xm\nchannels 4\n" + kRunaway + "\n", 3,
     "unknown setting 'xxxxxxxxxx"},
    {"runaway word in a cell", kHead + "   | C-5 " + kRunaway + "\n", 10,
     "cannot read 'xxxxxxxxxx"},
    {"runaway row number", kHead + std::string(100000, '9') + " | C-5\n", 10,
     "beyond the pattern's 8 rows"},
    {"source larger than any song", "format xm\n#" + std::string(kMaxSourceBytes, ' '), 0,
     "larger than 4 MiB"},
    // 19 such samples fit in 16 MiB; they leave less than the 20th's 22,050 bytes once its
    // `bits 16` doubles its default half second at 22050 Hz.
    {"more sample data than a module holds", XmSongOfLongSamples(20), LineOfLastLongSample(20),
     "at most 16 MiB of sample data"},
};

// Long enough for every message with its quoted words; a message that repeats a whole runaway
// word is far longer.
constexpr size_t kLongestMessage = 300;

void PrintTo(const BrokenSource& b, std::ostream* os) {
    *os << b.what;
}

class BrokenSources : public ::testing::TestWithParam<BrokenSource> {};

TEST_P(BrokenSources, NameTheLineAndTheFault) {
    const BrokenSource& b = GetParam();
    try {
        CompileSong(b.text);
        FAIL() << "compiled without complaint";
    } catch (const SongError& e) {
        EXPECT_EQ(e.line(), b.line) << e.what();
        const std::string message = e.what();
        EXPECT_NE(message.find(b.message), std::string::npos) << message.substr(0, 500);
        EXPECT_LE(message.size(), kLongestMessage) << message.substr(0, 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenSources, ::testing::ValuesIn(kBroken));

TEST(BrokenSources, TheValidHeadCompiles) {
    EXPECT_NO_THROW(CompileSong(kHead));
}

// The most samples IT can name: the last instrument's note must sound its 255th.
TEST(BrokenSources, TheLastNameableItSampleSounds) {
    const std::vector<float> played = testing::RenderOpenmpt(
        CompileSong(ItSongWithSamples(255)).bytes, 44100, 4410, testing::Render::kLinear);
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](float v) { return v != 0.0f; }));
}

// The command-line compiler, run as the build runs it.
class Songc : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("songc-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Outside the folder, so that a listing of the folder shows only what the compiler did.
        log_ = dir_.string() + "-stderr.txt";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        fs::remove(log_);
    }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    // Runs the compiler; returns its exit code and keeps its stderr in `errors`. A compiler that
    // hangs is killed after a while and shows as exit code 124.
    int Run(const fs::path& input, const fs::path& output, std::string& errors) {
        const std::string command = std::string("timeout 30 '") + VANTREL_SONGC + "' '" +
                                    input.string() + "' '" + output.string() + "' 2>'" +
                                    log_.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(log_);
        errors.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Everything in the folder: each entry's kind and, for files, bytes, for links, target.
    std::map<std::string, std::string> Listing() const {
        std::map<std::string, std::string> entries;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = fs::relative(e.path(), dir_).string();
            if (e.is_symlink()) {
                entries[name] = "link to " + fs::read_symlink(e.path()).string();
            } else if (e.is_directory()) {
                entries[name] = "folder";
            } else {
                entries[name] = "file " + Bytes(e.path());
            }
        }
        return entries;
    }
    fs::path dir_;
    fs::path log_;
};

TEST_F(Songc, BrokenSourceGivesFileLineAndNoModule) {
    const fs::path song = Write("07-broken.song", kHead + "   | C-5 09\n");
    const fs::path module = dir_ / "07.xm";
    Write("07.xm", "a module from an earlier build");
    const auto before = Listing();
    std::string errors;
    EXPECT_EQ(Run(song, module, errors), 1);
    EXPECT_EQ(errors, song.string() + ":10: instrument 9 is not defined\n");
    EXPECT_EQ(Listing(), before) << "no module written, no partial file left, nothing removed";
}

// Command lines that must be refused without harm to any file: a mistyped or swapped command
// once deleted the song source, and a folder as input aborted the compiler.
struct RefusedRun {
    const char* what;
    void (*prepare)(const fs::path& dir);
    const char* input;    // in the folder, or an absolute path
    const char* output;   // in the folder
    bool input_blamed;    // the message names the input, else the output
    const char* message;  // what follows the blamed path
};

void SongOnly(const fs::path& dir) {
    std::ofstream(dir / "a.song", std::ios::binary) << kHead;
}

const RefusedRun kRefused[] = {
    {"output is the input", SongOnly, "a.song", "a.song", false, ": is the song source itself"},
    {"output is a symbolic link to the input",
     [](const fs::path& dir) {
         SongOnly(dir);
         fs::create_symlink("a.song", dir / "a.xm");
     },
     "a.song", "a.xm", false, ": is the song source itself"},
    {"output is a hard link to the input",
     [](const fs::path& dir) {
         SongOnly(dir);
         fs::create_hard_link(dir / "a.song", dir / "a.xm");
     },
     "a.song", "a.xm", false, ": is the song source itself"},
    {"arguments swapped",
     [](const fs::path& dir) {
         SongOnly(dir);
         std::ofstream(dir / "a.xm", std::ios::binary) << "Extended Module: a\x1a";
     },
     "a.xm", "a.song", true, ":1: the first line must be 'format xm' or 'format it'"},
    {"input is a folder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "songs");
         std::ofstream(dir / "a.xm", std::ios::binary) << "a module from an earlier build";
     },
     "songs", "a.xm", true, ": is a directory\n"},
    {"output is a folder",
     [](const fs::path& dir) {
         SongOnly(dir);
         fs::create_directory(dir / "a.xm");
     },
     "a.song", "a.xm", false, ": is a directory\n"},
    {"input without end", [](const fs::path&) {}, "/dev/zero", "a.xm", true,
     ": the song source is larger than 4 MiB\n"},
};

void PrintTo(const RefusedRun& r, std::ostream* os) {
    *os << r.what;
}

class SongcRefuses : public Songc, public ::testing::WithParamInterface<RefusedRun> {};

TEST_P(SongcRefuses, AndLeavesEveryFileAsItWas) {
    const RefusedRun& r = GetParam();
    r.prepare(dir_);
    const fs::path input = fs::path(r.input).is_absolute() ? fs::path(r.input) : dir_ / r.input;
    const fs::path output = dir_ / r.output;
    const auto before = Listing();
    std::string errors;
    EXPECT_EQ(Run(input, output, errors), 1);
    const std::string expected = (r.input_blamed ? input : output).string() + r.message;
    EXPECT_EQ(errors.substr(0, expected.size()), expected) << errors;
    EXPECT_EQ(Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SongcRefuses, ::testing::ValuesIn(kRefused));

TEST_F(Songc, SameSourceSameBytes) {
    const fs::path song = Write("01-song.song", kHead);
    std::string errors;
    ASSERT_EQ(Run(song, dir_ / "a.xm", errors), 0) << errors;
    ASSERT_EQ(Run(song, dir_ / "b.xm", errors), 0) << errors;
    const std::string a = Bytes(dir_ / "a.xm");
    EXPECT_EQ(a.substr(0, 17), "Extended Module: ");
    EXPECT_EQ(a, Bytes(dir_ / "b.xm"));
}

TEST_F(Songc, OutputNamedForTheOtherFormat) {
    const fs::path song = Write("02-song.song", kHead);
    std::string errors;
    EXPECT_EQ(Run(song, dir_ / "02.it", errors), 1);
    EXPECT_NE(errors.find("the song is 'xm' but the output is named 02.it"), std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(dir_ / "02.it"));
}

}  // namespace
}  // namespace vantrel::modwriter
