/* A preload probe for measuring the real program without changing it: it wraps
 * SDL_RenderPresent, writes the monotonic time of the first present to the file named by
 * PRESENT_PROBE_FIRST, and keeps a count of presents in the file named by PRESENT_PROBE_COUNT
 * (rewritten every 60 presents and at exit). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long presents;

static void WriteCount(void) {
    const char* path = getenv("PRESENT_PROBE_COUNT");
    FILE* file = path ? fopen(path, "w") : NULL;
    if (!file) return;
    fprintf(file, "%ld\n", presents);
    fclose(file);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) {
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
        atexit(WriteCount);
    }
    real(renderer);
    if (++presents == 1) {
        const char* path = getenv("PRESENT_PROBE_FIRST");
        FILE* file = path ? fopen(path, "w") : NULL;
        if (file) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            fprintf(file, "%ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
            fclose(file);
        }
    }
    if (presents % 60 == 0) WriteCount();
}
