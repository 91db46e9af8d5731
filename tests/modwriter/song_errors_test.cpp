// Broken song sources: each must stop the compiler with the line at fault and a message that
// says what is wrong, and the command-line compiler must then exit with 1 and leave no module.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
};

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
        EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenSources, ::testing::ValuesIn(kBroken));

TEST(BrokenSources, TheValidHeadCompiles) {
    EXPECT_NO_THROW(CompileSong(kHead));
}

// The command-line compiler, run as the build runs it.
class Songc : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("songc-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    // Runs the compiler; returns its exit code and keeps its stderr in `errors`.
    int Run(const fs::path& input, const fs::path& output, std::string& errors) {
        const fs::path log = dir_ / "stderr.txt";
        const std::string command = std::string("'") + VANTREL_SONGC + "' '" + input.string() +
                                    "' '" + output.string() + "' 2>'" + log.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        errors.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

TEST_F(Songc, BrokenSourceGivesFileLineAndNoModule) {
    const fs::path song = Write("07-broken.song", kHead + "   | C-5 09\n");
    const fs::path module = dir_ / "07.xm";
    Write("07.xm", "a module from an earlier build");
    std::string errors;
    EXPECT_EQ(Run(song, module, errors), 1);
    EXPECT_EQ(errors, song.string() + ":10: instrument 9 is not defined\n");
    EXPECT_FALSE(fs::exists(module));
    EXPECT_FALSE(fs::exists(dir_ / "07.xm.partial"));
}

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
