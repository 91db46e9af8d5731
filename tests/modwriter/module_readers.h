// Test helpers: the two independent module readers (libopenmpt and libxmp) over module bytes
// held in memory, with renders set up so that output frames can be compared with sample frames.
// Single-threaded; each object owns its reader's handle.
#pragma once

#include <xmp.h>

#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter::testing {

class XmpModule {
  public:
    explicit XmpModule(const std::vector<uint8_t>& bytes);
    ~XmpModule();
    XmpModule(const XmpModule&) = delete;
    XmpModule& operator=(const XmpModule&) = delete;

    bool loaded() const { return loaded_; }
    const xmp_module& mod() const { return *info_.mod; }
    // Orders up to libxmp's end marker.
    std::vector<int> orders() const;
    // Mono 16-bit render at `rate`, nearest-neighbour, until the song ends or `frames`.
    std::vector<float> Render(int rate, size_t frames);

  private:
    xmp_context context_;
    xmp_module_info info_{};
    bool loaded_ = false;
};

// How libopenmpt renders for a test.
enum class Render {
    // No interpolation and no volume ramps: a sample played at the output rate comes out as
    // the sample's frames times one gain.
    kExact,
    // Linear interpolation: no ringing at a wave's edges to add zero crossings.
    kLinear,
};

// libopenmpt, mono float, until the song ends or `frames`.
std::vector<float> RenderOpenmpt(const std::vector<uint8_t>& bytes, int rate, size_t frames,
                                 Render mode);

// Fundamental frequency from the rising zero crossings of frames [from, to).
double MeasureFrequency(const std::vector<float>& audio, int rate, size_t from, size_t to);

// A song of one channel group that plays `note` on instrument 1 at row 0 and holds it for
// `rows` rows at speed 31, tempo 32 (about 2.4 s a row).
Song HoldNoteSong(Format format, std::vector<Sample> samples, int note, int rows);

}  // namespace vantrel::modwriter::testing
