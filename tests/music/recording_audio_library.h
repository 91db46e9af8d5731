// A stand-in for the audio library that records every call with its arguments, so that tests
// can compare the music code's call sequences with the expected ones. One recorder at a time:
// the library's functions are plain C functions, so the recorder is reached through a global.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/audio_library.h"
#include "platform/audio/vantrel.h"

namespace vantrel::testing {

struct RecordedCall {
    std::string name;
    std::vector<int64_t> args;  // addresses recorded as integers
    bool operator==(const RecordedCall&) const = default;
};

class RecordingAudioLibrary {
  public:
    RecordingAudioLibrary();
    ~RecordingAudioLibrary();

    const music::AudioLibrary& Library() const;
    std::vector<std::string> Names() const;

    // Answers the library gives.
    int32_t version = VANTREL_VERSION;
    int32_t init_result = 1;
    int32_t load_result = 1;
    int32_t pause_result = 1;
    // Where the loaded module is and its length, in ms; -1: the library reports none. A move
    // inside the length succeeds and changes the position.
    int32_t position_ms = 0;
    int32_t length_ms = 60'000;

    // The queue of continuous play, as the library keeps it: whether a module waits behind the
    // loaded one, whether the loaded one loops, and whether it plays (from Play to its end).
    int32_t queue_result = 1;
    bool queued = false;
    bool loops = false;
    bool playing = false;
    // The loaded module's song reaches its end: a queued module starts (and is the loaded one),
    // else a module that does not loop stops playing.
    void ReachEnd();

    std::vector<RecordedCall> calls;
    // Extra entries that the caller may append in its own order (e.g. display changes).
    void Note(std::string name) { calls.push_back({std::move(name), {}}); }
};

}  // namespace vantrel::testing
