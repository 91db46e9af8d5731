// Whether the program may try to open a display: on Linux only a display server named in the
// environment counts, while a Windows session always has its desktop whatever the environment
// holds (Wine passes DISPLAY on to Windows programs, so only a case without it shows that the
// Windows build does not read it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/window/sdl_window_backend.h"
#include "tests/support/system.h"

namespace vantrel::window {
namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }

  private:
    void Set(const char* value) { test::SetEnvironment(name_, value); }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DisplayAvailable, FromTheEnvironment) {
    struct Case {
        const char* display;
        const char* wayland_display;
        bool on_linux;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},    {"", "", false},           {":0", nullptr, true},
        {nullptr, "wayland-0", true}, {":1", "wayland-1", true},
    };
    for (const Case& c : cases) {
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland_display);
#ifdef _WIN32
        const bool expected = true;
#else
        const bool expected = c.on_linux;
#endif
        EXPECT_EQ(DisplayAvailable(), expected)
            << "DISPLAY " << (c.display ? c.display : "unset") << ", WAYLAND_DISPLAY "
            << (c.wayland_display ? c.wayland_display : "unset");
    }
}

}  // namespace
}  // namespace vantrel::window
