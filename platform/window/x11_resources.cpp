/*
 * Parses the resource string the X server holds into a temporary Xrm database and looks up
 * Xft.dpi. The database and the connection are released before returning.
 */
#include "platform/window/x11_resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>

namespace vantrel::window {

int X11XftDpi() {
    // A connection of its own: the resources are read once, before the window exists.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    int dpi = 0;
    // With no resources set there is no string, and dpi stays 0.
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        if (database != nullptr &&
            XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True &&
            value.addr != nullptr) {
            // The value is text: "96.5" parses to 96.5 and rounds to 97, while text that is not a
            // number parses to 0.
            dpi = static_cast<int>(std::lround(std::strtod(value.addr, nullptr)));
        }
        if (database != nullptr) XrmDestroyDatabase(database);
    }
    XCloseDisplay(display);
    return dpi;
}

}  // namespace vantrel::window
