// vantrel-songc INPUT.song OUTPUT.xm|OUTPUT.it: compiles one song source into one module file.
// On any fault it prints "file:line: what is wrong", exits with 1 and leaves no output file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "tools/modwriter/song_compiler.h"

namespace {

namespace fs = std::filesystem;
using vantrel::modwriter::Format;

int Fail(const std::string& where, int line, const std::string& what, const fs::path& output) {
    std::error_code ignored;
    fs::remove(output, ignored);
    std::cerr << where;
    if (line > 0) std::cerr << ':' << line;
    std::cerr << ": " << what << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrel-songc INPUT.song OUTPUT.xm|OUTPUT.it\n";
        return 2;
    }
    const std::string input = argv[1];
    const fs::path output = argv[2];
    std::ifstream in(input, std::ios::binary);
    if (!in) return Fail(input, 0, "cannot open the song source", output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    vantrel::modwriter::CompiledSong song;
    try {
        song = vantrel::modwriter::CompileSong(text);
    } catch (const vantrel::modwriter::SongError& e) {
        return Fail(input, e.line(), e.what(), output);
    }
    const std::string want = song.format == Format::kXm ? ".xm" : ".it";
    if (output.extension() != want) {
        return Fail(input, 0,
                    "the song is '" + want.substr(1) + "' but the output is named " +
                        output.filename().string(),
                    output);
    }

    // Written beside the target and renamed into place, so a reader never sees half a module.
    fs::path partial = output;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(song.bytes.data()),
                  static_cast<std::streamsize>(song.bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return Fail(output.string(), 0, "cannot write the module", output);
        }
    }
    std::error_code ec;
    fs::rename(partial, output, ec);
    if (ec) {
        fs::remove(partial, ec);
        return Fail(output.string(), 0, "cannot write the module", output);
    }
    return 0;
}
