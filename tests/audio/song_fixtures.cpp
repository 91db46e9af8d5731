/*
 * Reads a fixture's song source from the folder named by VANTREL_AUDIO_FIXTURES and compiles it
 * into module bytes.
 */
#include "tests/audio/song_fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/modwriter/song_compiler.h"

namespace vantrel::test {

std::vector<uint8_t> FixtureModule(std::string_view name) {
    const std::string path =
        std::string(VANTREL_AUDIO_FIXTURES) + "/" + std::string(name) + ".song";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // Copies the whole file into the string at once through its stream buffer.
    text << in.rdbuf();
    return modwriter::CompileSong(text.str()).bytes;
}

}  // namespace vantrel::test
