// How much larger than its frame the window opens: the desktop's integer scale factor, as the
// environment states it, shrunk until the window fits the screen. Scales are whole numbers
// from 1 to kMaxWindowScale; sizes are screen pixels.
#pragma once

#include <string_view>

namespace vantrel::window {

inline constexpr int kMaxWindowScale = 8;
// The X resource Xft.dpi from this value up means a desktop drawn twice as large.
inline constexpr int kDoubleScaleDpi = 192;

// The scale the desktop asks for: GDK_SCALE when it holds a whole number from 1 up (at most
// kMaxWindowScale), else 2 when Xft.dpi is kDoubleScaleDpi or more, else 1. `gdk_scale` is
// the variable's text (empty when unset); `xft_dpi` is 0 when the resource is not set.
int ScaleFromDesktop(std::string_view gdk_scale, int xft_dpi);

// Windows draws at 96 dots per inch at its own 100 %.
inline constexpr int kBaseDpi = 96;

// The scale a Windows monitor asks for: whole multiples of kBaseDpi (96 gives 1, 144 still 1,
// 192 gives 2), from 1 to kMaxWindowScale, so that every pixel of the frame stays a square of
// whole screen pixels.
int ScaleFromMonitorDpi(int dpi);

// The largest scale from 1 to `scale` at which a frame of the given size fits into the
// usable screen area; `scale` itself when the area is unknown (0).
int ShrinkToFit(int scale, int frame_width, int frame_height, int usable_width, int usable_height);

// The scale for a frame of the given size on the current desktop (GDK_SCALE or Xft.dpi on
// Linux, the first monitor's DPI on Windows), shrunk to fit the first display's usable area.
// Needs SDL's video subsystem.
int DesktopWindowScale(int frame_width, int frame_height);

}  // namespace vantrel::window
