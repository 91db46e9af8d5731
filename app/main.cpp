// The program entry: opens the window layer, creates the main form, runs start-up and the
// message loop, and shuts down in order. Exit code 0 on every ordinary end, 1 when there is no
// display, the main window cannot be created or shown, or an error stops start-up or the loop
// (the message says which), 2 for a command line it does not understand. --export runs before
// anything opens the display or the sound, and needs neither.
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/export_command.h"
#include "app/main_form.h"
#include "app/mpris_service.h"
#include "assets/images/program_icon.h"
#include "platform/display/sdl_display_settings.h"
#include "platform/window/desktop_scale.h"
#include "platform/window/sdl_message_box.h"
#include "platform/window/sdl_window_backend.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "vantrel-n-beeps: %s\n", message.c_str());
    vantrel::window::ShowMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrel;
    const app::CommandLine command_line =
        app::ParseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    switch (command_line.action) {
        case app::CommandLine::Action::Help:
            std::fputs(app::HelpText().c_str(), stdout);
            return 0;
        case app::CommandLine::Action::Version:
            std::fputs(app::VersionText().c_str(), stdout);
            return 0;
        case app::CommandLine::Action::Refuse:
            std::fprintf(stderr, "%s: %s\n%s\n", std::string(app::kProgramName).c_str(),
                         command_line.error.c_str(), app::UsageLine().c_str());
            return app::kExitBadCommandLine;
        case app::CommandLine::Action::Export:
            return app::RunExport(command_line.export_folder);
        case app::CommandLine::Action::Run:
            break;
    }
    if (!window::DisplayAvailable()) {
        std::fprintf(stderr,
                     "vantrel-n-beeps: no display to open (neither DISPLAY nor WAYLAND_DISPLAY "
                     "is set)\n");
        return 1;
    }
    window::SdlVideo video;
    if (!video.Ok()) {
        std::fprintf(stderr, "vantrel-n-beeps: cannot open the display: %s\n", SDL_GetError());
        return 1;
    }
    const int scale = command_line.scale != 0
                          ? command_line.scale
                          : window::DesktopWindowScale(app::kClientWidth, app::kClientHeight);
    window::SdlWindowBackend backend(scale);
    if (!backend.CreateMainWindow("VANTREL", app::kClientWidth, app::kClientHeight)) {
        return Fail(std::string("cannot create the main window: ") + backend.LastError());
    }
    backend.SetIcon(assets::MakeProgramIcon(assets::kWindowIconSize));
    display::SdlDisplaySettings display(backend, app::kClientWidth, app::kClientHeight);
    window::Application application(backend);
    // Declared after the application and the backend, so that it is destroyed, running the
    // shutdown, before them on every way out.
    std::optional<app::TMainForm> form;
    try {
        form.emplace(backend, application, music::LinkedAudioLibrary(), display);
    } catch (const std::exception& error) {
        return Fail(std::string("cannot create the main window: ") + error.what());
    }
    try {
        form->FormCreate();
    } catch (const std::exception& error) {
        return Fail(std::string("start-up failed: ") + error.what());
    }
    // A refused library, or a signal during start-up, ends the program before the window shows;
    // the form's destruction runs the shutdown.
    if (form->DestroyRequested() || backend.QuitRequested()) return 0;
    try {
        if (!backend.Show()) {
            // Music from a program that never shows its window, and so takes no key, must not
            // play on: the shutdown stops it first.
            form.reset();
            std::fprintf(stderr,
                         "vantrel-n-beeps: the window system did not show the main window\n");
            return 1;
        }
        // Null without a session bus: the program then runs without media controls. It stops
        // serving at the end of this block, before the form's shutdown.
        const auto media_controls =
            app::MprisService::Start(*form, application, [&backend] { backend.Wake(); });
        application.Run();
    } catch (const std::exception& error) {
        return Fail(std::string("stopped by an error while running: ") + error.what());
    }
    return 0;
}
