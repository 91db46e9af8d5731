/* A preload probe for measuring the real program without changing it. It wraps both ways the
 * program may show a frame, SDL_RenderPresent and SDL_UpdateWindowSurface, and appends the
 * time of every present (CLOCK_REALTIME, seconds with nine decimals, the clock a shell's
 * EPOCHREALTIME reads) as one line to the file named by PRESENT_PROBE_LOG. Lines are flushed
 * every 30 presents and at exit. The file named by PRESENT_PROBE_PATH gets the name of what
 * presents the first frame: the SDL renderer's name, or "window surface". */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kFlushEvery = 30 };

static FILE* log_file;
static long presents;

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
    if (!log_file) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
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
