// The functions of the audio library that the music code calls (the six of start-up and playback,
// pause and resume, the output volume, the position and length of the playing module, and the
// queue of continuous play), gathered in one table so that tests can stand a recording library
// in for the real one. Results are 32-bit; 0 means failure where a result is used. Called on the
// main thread only.
#pragma once

#include <cstdint>

namespace vantrel::music {

struct AudioLibrary {
    int32_t (*GetVersion)();
    int32_t (*Init)(int32_t device, int32_t rate, int32_t flags);
    void (*Free)();
    int32_t (*MusicLoad)(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                         uint32_t flags);
    void (*MusicFree)();
    int32_t (*MusicPlay)();
    int32_t (*MusicPause)();
    int32_t (*MusicResume)();
    int32_t (*SetVolume)(int32_t volume);
    int32_t (*MusicGetPosition)(int32_t* milliseconds);
    int32_t (*MusicGetLength)(int32_t* milliseconds);
    int32_t (*MusicSetPosition)(int32_t milliseconds);
    // Continuous play: the next module queued behind the loaded one, and its ending.
    int32_t (*MusicQueue)(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                          uint32_t flags);
    int32_t (*MusicQueued)();
    int32_t (*MusicUnqueue)();
    int32_t (*MusicSetLoop)(int32_t loop);
    int32_t (*MusicPlaying)();
};

// The real library, libvantrel.so, bound by the system loader when the program starts.
const AudioLibrary& LinkedAudioLibrary();

}  // namespace vantrel::music
