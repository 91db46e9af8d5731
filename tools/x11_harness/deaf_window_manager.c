/* A window manager that never shows a window: it holds the root window's substructure redirect,
 * as every window manager does, so map requests of other clients come to it, and it ignores
 * them. Prints "ready" once it holds the redirect; runs until killed. Exit code 1 when another
 * window manager holds the redirect already. */
#include <X11/Xlib.h>
#include <stdio.h>

static int redirect_refused;

static int NoteError(Display* display, XErrorEvent* error) {
    (void)display;
    if (error->error_code == BadAccess) redirect_refused = 1;
    return 0;
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "deaf-window-manager: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(NoteError);
    XSelectInput(display, DefaultRootWindow(display),
                 SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (redirect_refused) {
        fprintf(stderr, "deaf-window-manager: another window manager runs\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event); /* map and configure requests alike go unanswered */
    }
}
