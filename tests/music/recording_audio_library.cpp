/*
 * Implements the recorder's fake audio library. Each plain function appends a RecordedCall to the
 * active recorder and answers from that recorder's public fields. All the functions are gathered
 * into one AudioLibrary table, which Library() hands out. The constructor makes itself the single
 * active recorder through a file-level pointer and the destructor clears it, so the functions may
 * be called only while a recorder is alive. Besides the recorder's playing, queued and loops
 * fields, a file-level flag says whether the last load succeeded; MusicPlay reads it. ReachEnd
 * lets a test act out the song finishing, including the switch to a queued module.
 */
#include "tests/music/recording_audio_library.h"

#include <stdexcept>

namespace vantrel::testing {

namespace {

// Set by the constructor and cleared by the destructor; every fake function reaches the recorder's
// answers and state only through this pointer.
RecordingAudioLibrary* current = nullptr;
// Reset by the constructor, so a load left over from an earlier recorder cannot make the next
// one's MusicPlay start playing.
bool loaded = false;  // a module is loaded

// The same pointer-to-integer conversion the tests use when building expected calls, so recorded
// addresses compare equal to theirs.
int64_t Address(const void* p) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}

int32_t GetVersion() {
    current->calls.push_back({"GetVersion", {}});
    return current->version;
}
int32_t Init(int32_t device, int32_t rate, int32_t flags) {
    current->calls.push_back({"Init", {device, rate, flags}});
    return current->init_result;
}
void Free() {
    current->calls.push_back({"Free", {}});
}
int32_t MusicLoad(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                  uint32_t flags) {
    current->calls.push_back({"MusicLoad", {in_memory, Address(address), length, offset, flags}});
    // Only a positive position is reset: a position of -1, meaning the library reports none, stays
    // -1, so MusicGetPosition keeps failing after a load.
    if (current->position_ms > 0) current->position_ms = 0;  // a load starts at the beginning
    current->queued = false;
    current->playing = false;
    current->loops = (flags & VANTREL_MUSIC_LOOP) != 0;
    // Mirrors load_result: after a failed load (0) nothing is loaded, so a following MusicPlay
    // leaves playing false.
    loaded = current->load_result != 0;
    return current->load_result;
}
void MusicFree() {
    current->calls.push_back({"MusicFree", {}});
    current->queued = false;
    current->playing = false;
    loaded = false;
}
int32_t MusicPlay() {
    current->calls.push_back({"MusicPlay", {}});
    // Always reports success, but playing becomes true only if the last load succeeded and no
    // MusicFree came after it.
    current->playing = loaded;
    return 1;
}

int32_t MusicPause() {
    current->calls.push_back({"MusicPause", {}});
    return current->pause_result;
}
int32_t MusicResume() {
    current->calls.push_back({"MusicResume", {}});
    return 1;
}

int32_t SetVolume(int32_t volume) {
    current->calls.push_back({"SetVolume", {volume}});
    return 1;
}

int32_t MusicGetPosition(int32_t* milliseconds) {
    current->calls.push_back({"MusicGetPosition", {}});
    // A negative position makes the call fail without writing to the caller's variable.
    if (current->position_ms < 0) return 0;
    *milliseconds = current->position_ms;
    return 1;
}
int32_t MusicGetLength(int32_t* milliseconds) {
    current->calls.push_back({"MusicGetLength", {}});
    if (current->length_ms < 0) return 0;
    *milliseconds = current->length_ms;
    return 1;
}
int32_t MusicSetPosition(int32_t milliseconds) {
    current->calls.push_back({"MusicSetPosition", {milliseconds}});
    // Accepts 0 <= ms < length_ms; with the default length of 60000, 59999 moves the position and
    // 60000 fails, leaving it unchanged.
    if (milliseconds < 0 || milliseconds >= current->length_ms) return 0;
    current->position_ms = milliseconds;
    return 1;
}

int32_t MusicQueue(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                   uint32_t flags) {
    current->calls.push_back({"MusicQueue", {in_memory, Address(address), length, offset, flags}});
    // Queuing succeeds only while a module plays and queue_result is nonzero; otherwise the queued
    // flag is left as it was.
    if (!current->playing || current->queue_result == 0) return 0;
    current->queued = true;
    return 1;
}
int32_t MusicQueued() {
    current->calls.push_back({"MusicQueued", {}});
    return current->queued ? 1 : 0;
}
int32_t MusicUnqueue() {
    current->calls.push_back({"MusicUnqueue", {}});
    if (!current->queued) return 0;
    current->queued = false;
    return 1;
}
int32_t MusicSetLoop(int32_t loop) {
    current->calls.push_back({"MusicSetLoop", {loop}});
    // Changing the loop fails, leaving loops unchanged, unless a module is playing.
    if (!current->playing) return 0;
    current->loops = loop != 0;
    return 1;
}
int32_t MusicPlaying() {
    current->calls.push_back({"MusicPlaying", {}});
    return current->playing ? 1 : 0;
}

// Aggregate initialisation is positional, so these entries must stay in the order of
// AudioLibrary's members.
const music::AudioLibrary kRecording{
    GetVersion, Init,        Free,         MusicLoad,        MusicFree,      MusicPlay,
    MusicPause, MusicResume, SetVolume,    MusicGetPosition, MusicGetLength, MusicSetPosition,
    MusicQueue, MusicQueued, MusicUnqueue, MusicSetLoop,     MusicPlaying};

}  // namespace

RecordingAudioLibrary::RecordingAudioLibrary() {
    // A second live recorder throws std::logic_error instead of silently taking the shared pointer
    // from the first.
    if (current != nullptr) throw std::logic_error("one recording audio library at a time");
    current = this;
    loaded = false;
}

RecordingAudioLibrary::~RecordingAudioLibrary() {
    current = nullptr;
}

const music::AudioLibrary& RecordingAudioLibrary::Library() const {
    return kRecording;
}

// The position returns to zero. A queued module takes over and loops; otherwise a non-looping
// module stops, while a looping one keeps playing.
void RecordingAudioLibrary::ReachEnd() {
    position_ms = 0;
    if (queued) {
        queued = false;
        loops = true;  // queued with the program's flags
    } else if (!loops) {
        playing = false;
    }
}

// Call names in recorded order, for tests that check the sequence but not the arguments.
std::vector<std::string> RecordingAudioLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.name);
    return names;
}

}  // namespace vantrel::testing
