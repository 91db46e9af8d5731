/*
 * Checks the text's size, parses it, renders each instrument's samples from its recipes, then
 * writes the module; WriteModule picks XM or IT from the song's format alone.
 */
#include "tools/modwriter/song_compiler.h"

#include <string>

#include "tools/modwriter/it_writer.h"
#include "tools/modwriter/song_parser.h"
#include "tools/modwriter/synth.h"
#include "tools/modwriter/xm_writer.h"

namespace vantrel::modwriter {

std::vector<uint8_t> WriteModule(const Song& song) {
    // Any format other than kXm is written as IT.
    return song.format == Format::kXm ? WriteXm(song) : WriteIt(song);
}

CompiledSong CompileSong(std::string_view text) {
    if (text.size() > kMaxSourceBytes) {
        throw SongError(
            0, "the song source is larger than " + std::to_string(kMaxSourceBytes >> 20) + " MiB");
    }
    Song song = ParseSong(text);
    SynthesiseInstruments(song);
    return {song.format, WriteModule(song)};
}

}  // namespace vantrel::modwriter
