/* Waits until a window manager manages new windows on $DISPLAY, then exits with code 0 (1 when
 * none does within the time limit, default 20 s). A window manager announces itself on the
 * root window before it manages windows, and a window mapped in that gap may never be shown;
 * so a throw-away window is mapped, and the wait ends once the window manager has given it
 * WM_STATE or _NET_FRAME_EXTENTS. A window that stays unmanaged for a while may have been
 * mapped in the gap: it is replaced by a new one.
 * Usage: wait-for-window-manager [SECONDS] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kPollMs = 10, kRetryMs = 500 };

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static void SleepMs(int ms) {
    struct timespec pause = {0, (long)ms * 1000000L};
    nanosleep(&pause, NULL);
}

static int HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success) {
        return 0;
    }
    if (data != NULL) XFree(data);
    return type != None;
}

static Window MapProbe(Display* display) {
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XStoreName(display, probe, "window manager probe");
    XMapWindow(display, probe);
    XFlush(display);
    return probe;
}

int main(int argc, char** argv) {
    const double limit = argc > 1 ? atof(argv[1]) : 20.0;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "wait-for-window-manager: cannot open the display\n");
        return 1;
    }
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    const Atom frame_extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const double end = Now() + limit;
    int managed = 0;
    while (!managed && Now() < end) {
        const Window probe = MapProbe(display);
        const double retry = Now() + kRetryMs / 1000.0;
        while (Now() < retry && Now() < end) {
            if (HasProperty(display, probe, wm_state) ||
                HasProperty(display, probe, frame_extents)) {
                managed = 1;
                break;
            }
            SleepMs(kPollMs);
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
    }
    XCloseDisplay(display);
    if (!managed) {
        fprintf(stderr, "wait-for-window-manager: no window manager manages windows\n");
        return 1;
    }
    return 0;
}
