#include "app/headless_form.h"

namespace vantrel::app {

namespace {
int32_t Version() {
    return music::kExpectedLibraryVersion;
}
int32_t Init(int32_t, int32_t, int32_t) {
    return 1;
}
void Nothing() {}
int32_t Load(int32_t, const void*, uint32_t, uint32_t, uint32_t) {
    return 1;
}
int32_t Succeed() {
    return 1;
}
int32_t SetVolume(int32_t) {
    return 1;
}
int32_t NoTime(int32_t*) {
    return 0;
}
int32_t NoMove(int32_t) {
    return 0;
}
}  // namespace

const music::AudioLibrary& SilentAudioLibrary() {
    // A queued track waits for ever behind one that plays for ever.
    static const music::AudioLibrary library{
        Version, Init,   Nothing, Load, Nothing, Succeed, Succeed,   Succeed, SetVolume,
        NoTime,  NoTime, NoMove,  Load, Succeed, Succeed, SetVolume, Succeed};
    return library;
}

}  // namespace vantrel::app
