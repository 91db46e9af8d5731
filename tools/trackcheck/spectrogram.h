// Draws a spectrogram PNG of stereo audio with sox (`sox ... -n remix 1,2 spectrogram`), fed to
// its standard input while the track renders: a picture of a track shows its bars, bass line,
// drum hits and where its sound stops in frequency. One writer per picture; not thread-safe.
// A sox that stops early ends nothing but the picture: it leaves the process's signals alone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vantrel::trackcheck {

class SpectrogramWriter {
  public:
    // Starts sox for `seconds` of audio, spread over the picture's width; throws
    // std::runtime_error when it cannot be started.
    SpectrogramWriter(const std::string& png_path, int rate, const std::string& title,
                      double seconds);
    ~SpectrogramWriter();
    SpectrogramWriter(const SpectrogramWriter&) = delete;
    SpectrogramWriter& operator=(const SpectrogramWriter&) = delete;

    void Add(const float* interleaved_stereo, size_t frames);
    // Ends the input and waits for sox; throws std::runtime_error when sox failed.
    void Finish();

  private:
    std::string png_path_;
    int input_ = -1;  // our end of sox's standard input
    pid_t sox_ = -1;
};

}  // namespace vantrel::trackcheck
