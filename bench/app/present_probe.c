/* A preload probe for measuring the real program without changing it. It wraps both ways the
 * program may show a frame, SDL_RenderPresent and SDL_UpdateWindowSurface, and appends the
 * time of every present (CLOCK_REALTIME, seconds with nine decimals, the clock a shell's
 * EPOCHREALTIME reads) as one line to the file named by PRESENT_PROBE_LOG. Lines are flushed
 * every 30 presents and at exit. The file named by PRESENT_PROBE_PATH gets the name of what
 * presents the first frame: the SDL renderer's name, or "window surface".
 *
 * The file named by PRESENT_PROBE_TIMELINE gets the start-up's steps, the first time each
 * happens, as "STEP BEGIN END" lines in the same clock: "loaded" (the libraries loaded and
 * linked, just before main), "session-bus" (opening the session bus), "sdl-video" (SDL's video
 * start), "window" (creating the window), "audio" (the audio library's start, which connects to
 * the sound server), "module" (loading a module), "shown" (showing the window), "drawn" (the
 * first frame drawn: the present takes the window's pixels) and "presented". */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kFlushEvery = 30 };

static FILE* log_file;
static long presents;

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/* Steps already written, so that each is written once. */
static char steps_written[16][16];
static int step_count;

static void Step(const char* step, double begin, double end) {
    for (int i = 0; i < step_count; ++i) {
        if (strcmp(steps_written[i], step) == 0) return;
    }
    if (step_count == 16) return;
    snprintf(steps_written[step_count++], sizeof steps_written[0], "%s", step);
    const char* path = getenv("PRESENT_PROBE_TIMELINE");
    FILE* file = path ? fopen(path, "a") : NULL;
    if (!file) return;
    fprintf(file, "%s %.6f %.6f\n", step, begin, end);
    fclose(file);
}

__attribute__((constructor)) static void Loaded(void) {
    const double now = Now();
    Step("loaded", now, now);
}

/* Looks the next definition of the function `name` (the library's, under this wrapper) up once
 * and keeps it in `real`. */
#define REAL(name)                 \
    static __typeof__(&name) real; \
    if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

int sd_bus_open_user(void** bus) {
    REAL(sd_bus_open_user);
    const double begin = Now();
    const int result = real(bus);
    Step("session-bus", begin, Now());
    return result;
}

int SDL_InitSubSystem(Uint32 flags) {
    REAL(SDL_InitSubSystem);
    const double begin = Now();
    const int result = real(flags);
    if (flags & SDL_INIT_VIDEO) Step("sdl-video", begin, Now());
    return result;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    REAL(SDL_CreateWindow);
    const double begin = Now();
    SDL_Window* window = real(title, x, y, w, h, flags);
    Step("window", begin, Now());
    return window;
}

int32_t VANTREL_Init(int32_t device, int32_t rate, int32_t flags) {
    REAL(VANTREL_Init);
    const double begin = Now();
    const int32_t result = real(device, rate, flags);
    Step("audio", begin, Now());
    return result;
}

int32_t VANTREL_MusicLoad(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                          uint32_t flags) {
    REAL(VANTREL_MusicLoad);
    const double begin = Now();
    const int32_t result = real(in_memory, address, length, offset, flags);
    Step("module", begin, Now());
    return result;
}

void SDL_ShowWindow(SDL_Window* window) {
    REAL(SDL_ShowWindow);
    const double begin = Now();
    real(window);
    Step("shown", begin, Now());
}

int SDL_LockSurface(SDL_Surface* surface) {
    REAL(SDL_LockSurface);
    const double now = Now();
    Step("drawn", now, now);
    return real(surface);
}

int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    REAL(SDL_LockTexture);
    const double now = Now();
    Step("drawn", now, now);
    return real(texture, rect, pixels, pitch);
}

static void FlushLog(void) {
    if (log_file) fflush(log_file);
}

static void WritePath(const char* name) {
    const char* path = getenv("PRESENT_PROBE_PATH");
    FILE* file = path ? fopen(path, "w") : NULL;
    if (!file) return;
    fprintf(file, "%s\n", name);
    fclose(file);
}

static void Record(void) {
    if (presents == 0) {
        const char* path = getenv("PRESENT_PROBE_LOG");
        log_file = path ? fopen(path, "w") : NULL;
        atexit(FlushLog);
    }
    ++presents;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (presents == 1) {
        const double at = (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
        Step("presented", at, at);
    }
    if (!log_file) return;
    fprintf(log_file, "%ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
    if (presents == 1 || presents % kFlushEvery == 0) fflush(log_file);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) {
        real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
        int (*get_info)(SDL_Renderer*, SDL_RendererInfo*) =
            (int (*)(SDL_Renderer*, SDL_RendererInfo*))dlsym(RTLD_NEXT, "SDL_GetRendererInfo");
        SDL_RendererInfo info;
        memset(&info, 0, sizeof info);
        if (get_info && get_info(renderer, &info) == 0 && info.name) WritePath(info.name);
    }
    real(renderer);
    Record();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*);
    if (!real) {
        real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
        WritePath("window surface");
    }
    const int result = real(window);
    Record();
    return result;
}
