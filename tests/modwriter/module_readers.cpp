/*
 * Wraps the two module readers for tests and adds helpers that build and measure test songs.
 * XmpModule owns one libxmp context: the constructor loads the bytes and, only on success, fills
 * the module info that mod() and orders() read, so callers check loaded() first. Render starts and
 * ends a fresh player on each call. RenderOpenmpt builds a fresh libopenmpt module per call.
 * MeasureFrequency turns rising zero crossings into a frequency. HoldNoteSong builds a
 * single-pattern song for the renders to play.
 */
#include "tests/modwriter/module_readers.h"

#include <cmath>
#include <stdexcept>

namespace vantrel::modwriter::testing {

XmpModule::XmpModule(const std::vector<uint8_t>& bytes) : context_(xmp_create_context()) {
    if (!context_) throw std::runtime_error("xmp_create_context failed");
    // libxmp returns 0 on success. info_ starts zeroed, so without a load its module pointer stays
    // null and mod() must not be called.
    loaded_ =
        xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size())) == 0;
    if (loaded_) xmp_get_module_info(context_, &info_);
}

XmpModule::~XmpModule() {
    // The module is released only if it was loaded, but the context is freed in every case.
    if (loaded_) xmp_release_module(context_);
    xmp_free_context(context_);
}

std::vector<int> XmpModule::orders() const {
    std::vector<int> out;
    // Stops at the order count or at the first 0xFF entry, whichever comes first.
    for (int i = 0; i < mod().len && mod().xxo[i] != 0xFF; ++i) out.push_back(mod().xxo[i]);
    return out;
}

std::vector<float> XmpModule::Render(int rate, size_t frames) {
    std::vector<float> out;
    // If the player cannot start, an empty vector is returned.
    if (xmp_start_player(context_, rate, XMP_FORMAT_MONO) != 0) return out;
    xmp_set_player(context_, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    std::vector<int16_t> buffer(1024);
    while (out.size() < frames) {
        // The size is in bytes: 1024 mono 16-bit frames make 2048 bytes. Any nonzero return ends
        // the render early.
        if (xmp_play_buffer(context_, buffer.data(), static_cast<int>(buffer.size() * 2), 1) != 0)
            break;
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
        for (int16_t v : buffer) out.push_back(v / 32768.0f);
    }
    xmp_end_player(context_);
    // Whole buffers can overshoot the request: asking for 3000 frames plays 3 buffers, 3072
    // frames, and this trims back to 3000.
    out.resize(std::min(out.size(), frames));
    return out;
}

std::vector<float> RenderOpenmpt(const std::vector<uint8_t>& bytes, int rate, size_t frames,
                                 Render mode) {
    openmpt::module mod(bytes);
    // A filter length of 1 means no interpolation and 2 means linear. Exact mode also turns volume
    // ramping off below.
    mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                         mode == Render::kExact ? 1 : 2);
    if (mode == Render::kExact) {
        mod.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
    }
    std::vector<float> out(frames);
    size_t done = 0;
    while (done < frames) {
        const size_t got = mod.read(rate, std::min<size_t>(4096, frames - done), out.data() + done);
        // A read of zero frames means the song has ended, and out shrinks to what was read.
        if (got == 0) break;
        done += got;
    }
    out.resize(done);
    return out;
}

double MeasureFrequency(const std::vector<float>& audio, int rate, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    // Starts at least at 1 because each step reads the frame before i.
    for (size_t i = std::max<size_t>(from, 1); i < to && i < audio.size(); ++i) {
        if (audio[i - 1] < 0 && audio[i] >= 0) {
            // Linear interpolation places the crossing between frames: -0.2 then 0.6 gives t =
            // (i-1) + 0.25.
            const double t = (i - 1) + audio[i - 1] / (audio[i - 1] - audio[i]);
            if (first < 0) {
                first = t;
            } else {
                // The first crossing only anchors time. Each later crossing ends one period:
                // crossings at 10, 110 and 210 at 44100 Hz give 2 * 44100 / 200 = 441 Hz.
                ++crossings;
            }
            last = t;
        }
    }
    // With fewer than two crossings there is no whole period to measure, so the result is 0.
    if (crossings == 0) return 0.0;
    return crossings * rate / (last - first);
}

Song HoldNoteSong(Format format, std::vector<Sample> samples, int note, int rows) {
    Song song;
    song.format = format;
    song.title = "hold";
    song.channels = 4;
    song.speed = 31;
    song.tempo = 32;
    song.orders = {0};
    Instrument ins;
    ins.samples = std::move(samples);
    song.instruments.push_back(std::move(ins));
    Pattern p;
    p.rows = rows;
    // Cells are stored row by row, rows times 4 channels, all empty except cell 0, which is row 0,
    // channel 0.
    p.cells.assign(static_cast<size_t>(rows) * song.channels, Cell{});
    p.row_lines.assign(rows, 0);
    p.cells[0].note = static_cast<uint8_t>(note);
    p.cells[0].instrument = 1;
    song.patterns.push_back(std::move(p));
    return song;
}

}  // namespace vantrel::modwriter::testing
