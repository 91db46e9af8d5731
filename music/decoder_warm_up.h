// Decodes one module on a thread of its own while the program does other start-up work. The
// first module a process decodes pays for libopenmpt's one-time set-up (its resampling tables,
// about 14 ms on a desktop processor); done while SDL opens the display, that no longer delays
// the first track's load, and so the first frame. The audio library mixes through the same
// libopenmpt in this process, so it finds the set-up done.
#pragma once

#include <cstddef>
#include <span>
#include <thread>

namespace vantrel::music {

class DecoderWarmUp {
  public:
    // Starts decoding `module` (bytes that outlive this object). Bytes that are not a module
    // are decoded as far as they go and dropped.
    explicit DecoderWarmUp(std::span<const std::byte> module);
    ~DecoderWarmUp();  // waits, as Join does
    DecoderWarmUp(const DecoderWarmUp&) = delete;
    DecoderWarmUp& operator=(const DecoderWarmUp&) = delete;

    // Waits until the decode has ended; at once when it already has. Call it before anything
    // else in the process decodes or mixes, so that the set-up runs on one thread only.
    void Join();

  private:
    std::thread thread_;
};

}  // namespace vantrel::music
