/* A stand-in for the audio library that reports another version, for the test of the
 * program's refusal. Each call is appended to the file named by VANTREL_CALL_LOG. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Opens and closes the log on every call, so each line is written out before the call returns.
   With no variable set, or a file that can't be opened, the call logs nothing. */
static void Log(const char* name) {
    const char* path = getenv("VANTREL_CALL_LOG");
    FILE* file = path ? fopen(path, "a") : NULL;
    if (!file) return;
    fprintf(file, "%s\n", name);
    fclose(file);
}

int32_t VANTREL_GetVersion(void) {
    Log("GetVersion");
    /* The only entry whose result is neither 0 nor 1. */
    return 196610;
}
int32_t VANTREL_Init(int32_t device, int32_t rate, int32_t flags) {
    (void)device, (void)rate, (void)flags;
    Log("Init");
    /* Init, MusicLoad, MusicPlay, MusicPause, MusicResume and SetVolume return 1; every other call
       except GetVersion returns 0 or nothing. */
    return 1;
}
void VANTREL_Free(void) {
    Log("Free");
}
int32_t VANTREL_MusicLoad(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                          uint32_t flags) {
    (void)in_memory, (void)address, (void)length, (void)offset, (void)flags;
    Log("MusicLoad");
    return 1;
}
void VANTREL_MusicFree(void) {
    Log("MusicFree");
}
int32_t VANTREL_MusicPlay(void) {
    Log("MusicPlay");
    return 1;
}
int32_t VANTREL_MusicPause(void) {
    Log("MusicPause");
    return 1;
}
int32_t VANTREL_MusicResume(void) {
    Log("MusicResume");
    return 1;
}
int32_t VANTREL_SetVolume(int32_t volume) {
    (void)volume;
    Log("SetVolume");
    return 1;
}
int32_t VANTREL_MusicGetPosition(int32_t* milliseconds) {
    (void)milliseconds;
    Log("MusicGetPosition");
    /* The out-parameter is left unwritten, so a caller sees whatever it held before. */
    return 0;
}
int32_t VANTREL_MusicGetLength(int32_t* milliseconds) {
    (void)milliseconds;
    Log("MusicGetLength");
    return 0;
}
int32_t VANTREL_MusicSetPosition(int32_t milliseconds) {
    (void)milliseconds;
    Log("MusicSetPosition");
    return 0;
}
int32_t VANTREL_MusicQueue(int32_t in_memory, const void* address, uint32_t length,
                           uint32_t offset, uint32_t flags) {
    (void)in_memory, (void)address, (void)length, (void)offset, (void)flags;
    /* Arguments are ignored: nothing is loaded or queued. */
    Log("MusicQueue");
    return 0;
}
int32_t VANTREL_MusicQueued(void) {
    Log("MusicQueued");
    return 0;
}
int32_t VANTREL_MusicUnqueue(void) {
    Log("MusicUnqueue");
    return 0;
}
int32_t VANTREL_MusicSetLoop(int32_t loop) {
    (void)loop;
    Log("MusicSetLoop");
    return 0;
}
int32_t VANTREL_MusicPlaying(void) {
    Log("MusicPlaying");
    return 0;
}
