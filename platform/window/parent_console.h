// A Windows GUI program has no console of its own, so what it prints would be lost: when it is
// started from a console (a command prompt), its standard output and error go to that console
// instead, unless they were redirected already. Elsewhere the program's streams are its
// terminal's as they are. Call once, first thing in main.
#pragma once

namespace vantrel::window {

#ifdef _WIN32
void UseParentConsole();
#else
inline void UseParentConsole() {}
#endif

}  // namespace vantrel::window
