// The X server's resource database, as desktops set it (xrdb): here only Xft.dpi, the dots per
// inch the desktop draws at. Main thread only.
#pragma once

namespace vantrel::window {

// Xft.dpi rounded to a whole number, or 0 when there is no X display or the resource is unset.
int X11XftDpi();

}  // namespace vantrel::window
