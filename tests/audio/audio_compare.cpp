/*
 * Renders reference sound with libopenmpt and inspects interleaved 16-bit stereo buffers, where
 * frame p is samples 2p (left) and 2p+1 (right). Every search and measure below indexes by that
 * layout, and no function keeps state.
 */
#include "tests/audio/audio_compare.h"

#include <algorithm>
#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

namespace vantrel::test {

Frames RenderReference(const std::vector<uint8_t>& module, bool loop, size_t frames, int rate) {
    std::ostringstream log;
    openmpt::module m(module.data(), module.size(), log);
    // A repeat count of -1 loops forever and 0 plays once; with dither off, repeated renders give
    // identical samples.
    m.set_repeat_count(loop ? -1 : 0);
    m.ctl_set_integer("dither", 0);
    Frames out(2 * frames, 0);
    size_t done = 0;
    while (done < frames) {
        const size_t got = m.read_interleaved_stereo(rate, frames - done, out.data() + 2 * done);
        // Zero frames read means a non-looping song has ended; the frames not reached keep the
        // zeros from the fill above.
        if (got == 0) break;
        done += got;
    }
    return out;
}

std::optional<size_t> FindFrames(std::span<const int16_t> haystack, std::span<const int16_t> needle,
                                 size_t from, size_t to) {
    const size_t n = FrameCount(needle);
    if (FrameCount(haystack) < n) return std::nullopt;
    // Clamps to the last start where the whole needle fits: a 10-frame haystack and a 3-frame
    // needle give at most 7.
    to = std::min(to, FrameCount(haystack) - n);
    for (size_t p = from; p <= to; ++p) {
        const int16_t* h = haystack.data() + 2 * p;
        bool same = true;
        for (size_t k = 0; k < 2 * n && same; ++k) same = std::abs(h[k] - needle[k]) <= 1;
        if (same) return p;
    }
    return std::nullopt;
}

size_t FirstSoundingFrame(std::span<const int16_t> s) {
    const auto it = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
    return static_cast<size_t>(it - s.begin()) / 2;
}

int64_t Loudness(std::span<const int16_t> s) {
    int64_t sum = 0;
    for (int16_t v : s) sum += std::abs(v);
    return sum;
}

int MaxStep(std::span<const int16_t> s) {
    int step = 0;
    // Index k-2 is the same channel one frame earlier, so left and right are never compared.
    for (size_t k = 2; k < s.size(); ++k) step = std::max(step, std::abs(s[k] - s[k - 2]));
    return step;
}

}  // namespace vantrel::test
