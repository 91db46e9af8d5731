/*
 * Shows the program's message boxes with the system's MessageBoxW. UTF-8 caption and text are
 * widened to UTF-16, and the SDL parent becomes its HWND when SDL reports a Windows window. A
 * failure is stored with SDL_SetError, so callers read it the way they read SDL errors.
 */
#include <SDL_syswm.h>
#include <windows.h>

#include <string>

#include "platform/window/message_box.h"

namespace vantrel::window {

namespace {

std::wstring Wide(const std::string& utf8) {
    // The first call has no buffer and only returns the UTF-16 length needed; the second fills a
    // string of exactly that size. Because the length is passed explicitly, no terminating null is
    // counted.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

HWND WindowHandle(SDL_Window* window) {
    if (window == nullptr) return nullptr;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs info.version filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}

}  // namespace

MessageBoxOutcome ShowMessageBox(Uint32 kind, const std::string& caption, const std::string& text,
                                 SDL_Window* parent) {
    // The error flag wins over the warning flag; with neither set, the box shows the information
    // icon.
    const UINT icon = (kind & SDL_MESSAGEBOX_ERROR) != 0     ? MB_ICONERROR
                      : (kind & SDL_MESSAGEBOX_WARNING) != 0 ? MB_ICONWARNING
                                                             : MB_ICONINFORMATION;
    // Without a parent the box must still come to the front: the program's window is not
    // shown yet when start-up warns.
    const UINT flags = MB_OK | icon | (parent == nullptr ? MB_SETFOREGROUND | MB_TASKMODAL : 0);
    // MessageBoxW returns 0 only when the box could not be shown.
    if (MessageBoxW(WindowHandle(parent), Wide(text).c_str(), Wide(caption).c_str(), flags) == 0) {
        SDL_SetError("MessageBoxW failed with error %lu", GetLastError());
        return MessageBoxOutcome::Failed;
    }
    return MessageBoxOutcome::Dismissed;
}

}  // namespace vantrel::window
