// The measurements of one track's sound, fed as it renders: the first pass up to the seam
// (where the order list starts again) gives level, loudness, crest, width, spectrum and DC;
// the seconds after the seam show whether the loop back is heard as a gap, a jump in level or a
// click.
// Audio is interleaved stereo float, full scale 1. No threading.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/dsp/biquad.h"
#include "tools/trackcheck/loudness.h"
#include "tools/trackcheck/spectrum.h"

namespace vantrel::trackcheck {

struct AudioStats {
    double peak_dbfs = -200.0;
    double rms_dbfs = -200.0;
    double loudness_lufs = kSilenceLufs;  // integrated, gated
    double loudness_range_lu = 0.0;
    // The loudest 10 s against the quietest 10 s that lies clear of the first and the last
    // 10 s, in LU: how far a breakdown, a bridge, a soft verse or a long quiet opening drops,
    // where a fade-in or a fade-out does not count.
    double section_dip_lu = 0.0;
    double crest_db = 0.0;          // peak over RMS
    double width = 0.0;             // side energy over mid energy: 0 mono, 1 one side only
    double centroid_hz = 0.0;       // median spectral centroid
    double bandwidth_hz = 0.0;      // median spectral bandwidth
    double air_db = -200.0;         // power above 11 kHz against all of it
    double dc = 0.0;                // the larger channel mean, full scale 1
    double seam_gap_seconds = 0.0;  // quiet (under -60 dBFS) on both sides of the seam
    double seam_jump_lu = 0.0;      // the 3 s after the seam against the 3 s before
    // Energy above 4 kHz in the 5 ms around the seam against the first pass's 99th percentile
    // of 5 ms windows, in dB: at 0 or over, the seam is among the song's sharpest moments.
    double seam_click_db = 0.0;
};

// How much audio after the seam the analyser wants to see.
constexpr double kAfterSeamSeconds = 10.0;

class AudioAnalyser {
  public:
    AudioAnalyser(int rate, size_t seam_frame);
    void Add(const float* interleaved_stereo, size_t frames);
    AudioStats Finish() const;

  private:
    void AddFirstPass(const float* stereo, size_t frames);
    void AddAfterSeam(const float* stereo, size_t frames);
    void EndQuietBlock(bool after_seam);
    // Feeds the click meter frame `frame` of the whole render.
    void AddHighBand(size_t frame, double left, double right);

    int rate_;
    size_t seam_frame_;
    size_t frames_seen_ = 0;
    LoudnessMeter before_, after_;
    SpectrumTracker spectrum_;
    double peak_ = 0.0, sum_square_ = 0.0, sum_left_ = 0.0, sum_right_ = 0.0;
    double mid_energy_ = 0.0, side_energy_ = 0.0;
    // Quiet runs in blocks of 10 ms: the run that ends the first pass, and the one that
    // starts after the seam.
    size_t block_frames_;
    size_t block_filled_ = 0;
    double block_peak_ = 0.0;
    size_t quiet_before_ = 0, quiet_after_ = 0;
    bool heard_after_ = false;
    // The click meter: both channels high-passed, squared and summed over 5 ms windows.
    dsp::ResonantFilter high_left_, high_right_;
    size_t click_frames_;
    size_t click_filled_ = 0;
    double click_sum_ = 0.0;
    std::vector<double> click_windows_;  // of the first pass
    double seam_click_ = 0.0;            // the window centred on the seam
};

}  // namespace vantrel::trackcheck
