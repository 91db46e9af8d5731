/*
 * Hands Playback the audio library linked into the program as one AudioLibrary table of its entry
 * points, which every Playback call goes through.
 */
#include "music/audio_library.h"
#include "platform/audio/vantrel.h"

namespace vantrel::music {

const AudioLibrary& LinkedAudioLibrary() {
    // Built once, on the first call; the functions are given in the order AudioLibrary's brace
    // initialization takes them, so a change there must be matched here.
    static const AudioLibrary library{
        VANTREL_GetVersion,       VANTREL_Init,           VANTREL_Free,
        VANTREL_MusicLoad,        VANTREL_MusicFree,      VANTREL_MusicPlay,
        VANTREL_MusicPause,       VANTREL_MusicResume,    VANTREL_SetVolume,
        VANTREL_MusicGetPosition, VANTREL_MusicGetLength, VANTREL_MusicSetPosition,
        VANTREL_MusicQueue,       VANTREL_MusicQueued,    VANTREL_MusicUnqueue,
        VANTREL_MusicSetLoop,     VANTREL_MusicPlaying};
    return library;
}

}  // namespace vantrel::music
