/* The module player library libvantrel.so: plays one tracker module (XM, IT and the other
 * formats libopenmpt reads) from memory on the default output device, 16-bit stereo.
 * Call it from one thread at a time (the program's main thread); the music is mixed on SDL's
 * audio thread between calls. Results are 32-bit; 0 means failure wherever a result is used.
 * Module bytes are the caller's: a load copies them, so they need not stay valid afterwards. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) && !defined(_WIN32)
#define VANTREL_API __attribute__((visibility("default")))
#else
#define VANTREL_API
#endif

/* 0x30001: major 3 in the high 16 bits, minor 1 in the low 16 bits. */
#define VANTREL_VERSION 196609

/* The first argument of VANTREL_Init: the default output device. */
#define VANTREL_DEFAULT_DEVICE (-1)

/* VANTREL_MusicLoad flags. */
#define VANTREL_MUSIC_RAMP 0x001u /* fade in on start, fade out before a stop: no clicks */
#define VANTREL_MUSIC_LOOP 0x004u /* at the song's end go on from its restart position */
#define VANTREL_MUSIC_FROM_START                                   \
    0x100u /* fresh channel state from the first order (every load \
              is this way; the bit is accepted for callers that    \
              ask for it) */

/* Returns VANTREL_VERSION. Needs no Init. */
VANTREL_API int32_t VANTREL_GetVersion(void);

/* Opens an output device: `device` is VANTREL_DEFAULT_DEVICE or an index (0-based) into the
 * output devices the system lists; `rate` is the output rate in Hz (8000 to 192000); `flags` is
 * reserved (pass 0). Returns nonzero when the device is open and playing silence, 0 when no
 * audio driver or device can be opened, also when the sound system does not answer within 3 s
 * (a sound server that has stopped); such an open is left to end by itself, and Init returns 0
 * at once until it has, as it does while a device abandoned by VANTREL_Free still closes. A
 * second Init while open keeps the open device and returns nonzero. If the device is later
 * removed, the library reopens the default device by itself and plays on. */
VANTREL_API int32_t VANTREL_Init(int32_t device, int32_t rate, int32_t flags);

/* Loads a module and makes it the one loaded module, releasing the module loaded before.
 * `in_memory` must be nonzero (-1 is the usual true): the module is the `length` bytes that
 * begin `offset` bytes after `address`; nothing outside them is read. `flags`: the
 * VANTREL_MUSIC_* bits, others ignored. Returns nonzero when the bytes are a playable module, 0
 * for anything else (no device, empty or unreadable bytes, loads from a file) without crashing. */
VANTREL_API int32_t VANTREL_MusicLoad(int32_t in_memory, const void* address, uint32_t length,
                                      uint32_t offset, uint32_t flags);

/* Starts the loaded module from its beginning, also after a module that does not loop has
 * reached its end. Returns nonzero when a module plays, 0 when none is loaded. A second call
 * while it plays, or while it is paused, changes nothing. */
VANTREL_API int32_t VANTREL_MusicPlay(void);

/* Holds the playing module where it is, fading it out first when it was loaded with
 * VANTREL_MUSIC_RAMP (the fade plays on by itself; the call does not wait for it). The device
 * goes on playing silence. Returns nonzero when the loaded module is now paused (also when it
 * was already), 0 when none is loaded, it has not been started, or its song has ended. */
VANTREL_API int32_t VANTREL_MusicPause(void);

/* Plays a paused module on from the first frame not yet heard, fading in as a start does when
 * it was loaded with VANTREL_MUSIC_RAMP. Returns nonzero when it plays on, 0 when no module is
 * paused. VANTREL_MusicPlay does not do this; VANTREL_MusicFree and VANTREL_MusicLoad release a
 * paused module as any other. */
VANTREL_API int32_t VANTREL_MusicResume(void);

/* VANTREL_SetVolume's full volume: the music as mixed, as after Init. */
#define VANTREL_VOLUME_FULL 65536

/* Sets the output volume, from 0 (silence) to VANTREL_VOLUME_FULL; values outside are clamped.
 * The volume moves to the new value in a straight line over 10 ms, so the change does not
 * click, and applies to everything the device plays (fades included) until Free: modules loaded
 * later keep it. Returns nonzero when set, 0 without a successful Init. */
VANTREL_API int32_t VANTREL_SetVolume(int32_t volume);

/* Writes where the loaded module plays, in milliseconds from the beginning of its song, to
 * *milliseconds: the next frame to be mixed, which the device sounds up to about 0.2 s later;
 * after a VANTREL_MusicSetPosition, the place it moves to. A looping module counts again from
 * its restart position each time round. Returns nonzero when written, 0 (leaving
 * *milliseconds as it was) when no module is loaded or `milliseconds` is null. */
VANTREL_API int32_t VANTREL_MusicGetPosition(int32_t* milliseconds);

/* Writes the length of one pass of the loaded module's song, in milliseconds, to *milliseconds:
 * from the first order to the end of the order list or the jump that repeats it. Returns
 * nonzero when written, 0 (leaving *milliseconds as it was) when no module is loaded or
 * `milliseconds` is null. */
VANTREL_API int32_t VANTREL_MusicGetLength(int32_t* milliseconds);

/* Moves the loaded module to `milliseconds` from the beginning of its song, from 0 to less than
 * its length. A module loaded with VANTREL_MUSIC_RAMP that sounds fades out where it is and in
 * at the new place, so the move does not click; the call does not wait for the fade. A paused
 * module stays paused and resumes at the new place; one not yet started starts there. Returns
 * nonzero when it moves, 0 when nothing is loaded, the place lies outside one pass, or the
 * module has been stopped or has reached its end. */
VANTREL_API int32_t VANTREL_MusicSetPosition(int32_t milliseconds);

/* Loads a module, with the arguments of VANTREL_MusicLoad, to follow the loaded one: the loaded
 * module stops looping and plays to the end of its song, and the queued one starts at the next
 * frame, without a gap, as if VANTREL_MusicPlay had been called for it; it is then the loaded
 * module. A second queue replaces the module queued before; VANTREL_MusicLoad and
 * VANTREL_MusicFree drop it. Returns nonzero when queued, 0 when no module is loaded or the
 * bytes are not a playable module (nothing changes then). */
VANTREL_API int32_t VANTREL_MusicQueue(int32_t in_memory, const void* address, uint32_t length,
                                       uint32_t offset, uint32_t flags);

/* Returns nonzero while a queued module waits for the loaded one to end, 0 once it has started
 * (or when none is queued). */
VANTREL_API int32_t VANTREL_MusicQueued(void);

/* Drops the queued module while it waits for the loaded one to end; the loaded module then
 * loops or ends at the end of its song as it would have without the queue (its load flags, or
 * the last VANTREL_MusicSetLoop). Returns nonzero when a queued module was dropped, 0 when none
 * waited: none was queued, or it has started and is the loaded module now. */
VANTREL_API int32_t VANTREL_MusicUnqueue(void);

/* Sets what the loaded module does at the end of its song from now on: nonzero goes on from
 * its restart position, as VANTREL_MUSIC_LOOP at load does; 0 ends it there, its last 10 ms
 * faded out so that the end does not click (VANTREL_MusicPlaying then returns 0). A module
 * queued behind it still starts at that end either way. Returns nonzero when set, 0 when no
 * module is loaded or its song has ended. */
VANTREL_API int32_t VANTREL_MusicSetLoop(int32_t loop);

/* Returns nonzero from VANTREL_MusicPlay until the loaded module's song has ended (one that
 * does not loop) or the module is released, also while it is paused; 0 otherwise. */
VANTREL_API int32_t VANTREL_MusicPlaying(void);

/* Stops and releases the loaded module, and returns at once. A module loaded with
 * VANTREL_MUSIC_RAMP fades out first, played by the library on its own: a module loaded next
 * sounds only once that fade has been played. Harmless with nothing loaded and before Init. */
VANTREL_API void VANTREL_MusicFree(void);

/* Stops the music (waiting for the fade-out above), closes the device and releases everything.
 * Harmless without a successful Init and when called twice; Init may follow again. A slow
 * close of a healthy device is waited for; a device that has not asked for sound for 3 s (its
 * sound server stopped answering) is waited for half a second at most: it is abandoned, and
 * Init returns 0 at once until its close has ended by itself. */
VANTREL_API void VANTREL_Free(void);

#ifdef __cplusplus
}
#endif
