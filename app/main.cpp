// The program entry: opens the window layer, creates the main form, runs start-up and the
// message loop, and shuts down in order. Exit code 0 on every ordinary end, 1 when there is no
// display, the main window cannot be created or shown, or an error stops start-up or the loop
// (the message says which), 2 for a command line it does not understand. --export runs before
// anything opens the display or the sound, and needs neither.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/export_command.h"
#include "app/main_form.h"
#if VANTREL_MEDIA_CONTROLS_BUS
#include "app/mpris_service.h"
#endif
#include "assets/embedded.h"
#include "assets/images/program_icon.h"
#include "music/decoder_warm_up.h"
#include "platform/display/sdl_display_settings.h"
#include "platform/window/desktop_scale.h"
#include "platform/window/message_box.h"
#include "platform/window/parent_console.h"
#include "platform/window/sdl_window_backend.h"

namespace {

// Ends the program with a message and exit code 1 when the display's start has not finished
// within the limit: SDL's video start can wait without end for a session bus that stops
// answering after the check before it.
class StartWatchdog {
  public:
    explicit StartWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (finished_signal_.wait_for(lock, limit, [this] { return finished_; })) return;
              vantrel::app::ReportProblem("the display did not start within " +
                                          std::to_string(limit.count()) + " s");
              std::_Exit(1);
          }) {}
    ~StartWatchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        finished_signal_.notify_all();
        thread_.join();
    }
    StartWatchdog(const StartWatchdog&) = delete;
    StartWatchdog& operator=(const StartWatchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable finished_signal_;
    bool finished_ = false;
    std::thread thread_;  // last: started once the members it uses exist
};

// Far above a healthy start (well under a second), and short enough that a start held up by
// the session bus still ends within ten seconds, two of them spent on the bus's check.
constexpr auto kDisplayStartLimit = std::chrono::seconds(7);

int Fail(const std::string& message) {
    vantrel::app::ReportProblem(message);
    vantrel::window::ShowMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrel;
    window::UseParentConsole();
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
            app::ReportProblem(command_line.error);
            std::fprintf(stderr, "%s\n", app::UsageLine().c_str());
            return app::kExitBadCommandLine;
        case app::CommandLine::Action::Export:
            return app::RunExport(command_line.export_folder);
        case app::CommandLine::Action::Run:
            break;
    }
    if (!window::DisplayAvailable()) {
        app::ReportProblem(std::string("no display to open (") + window::NoDisplayReason() + ")");
        return 1;
    }
    window::LeaveOutComposeSequences();
    // The decoder's set-up runs beside the display's start; the first track's load, in the
    // form's start-up, then finds it done.
    music::DecoderWarmUp decoder_warm_up(assets::TrackModules()[0].Bytes());
#if VANTREL_MEDIA_CONTROLS_BUS
    // Before SDL's video start, which would wait for a session bus that does not answer.
    const bool session_bus_answers = app::SessionBusAnswers();
#endif
    auto watchdog = std::make_unique<StartWatchdog>(kDisplayStartLimit);
    window::SdlVideo video;
    if (!video.Ok()) {
        app::ReportProblem(std::string("cannot open the display: ") + SDL_GetError());
        return 1;
    }
    const int scale = command_line.scale != 0
                          ? command_line.scale
                          : window::DesktopWindowScale(app::kClientWidth, app::kClientHeight);
    window::SdlWindowBackend backend(scale);
    if (!backend.CreateMainWindow("VANTREL", app::kClientWidth, app::kClientHeight)) {
        return Fail(std::string("cannot create the main window: ") + backend.LastError());
    }
    watchdog.reset();
    // Only window managers' lists show the icon: the program runs on without it.
    if (!backend.SetIcon(assets::MakeProgramIcon(assets::kWindowIconSize))) {
        app::ReportProblem(std::string("no window icon: ") + backend.LastError());
    }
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
    // Before start-up, so that the first track already has the next one queued behind it.
    if (command_line.continuous) form->SetLoop(music::LoopMode::Playlist);
    decoder_warm_up.Join();
    try {
        form->FormCreate();
    } catch (const std::exception& error) {
        return Fail(std::string("start-up failed: ") + error.what());
    }
    // A refused library, or a signal during start-up, ends the program before the window shows;
    // the form's destruction runs the shutdown.
    backend.PumpEvents();
    if (form->DestroyRequested() || backend.QuitRequested()) return 0;
    try {
        if (!backend.Show()) {
            // Music from a program that never shows its window, and so takes no key, must not
            // play on: the shutdown stops it first.
            form.reset();
            app::ReportProblem("the window system did not show the main window");
            return 1;
        }
        // The first frame needs nothing of the session bus: the media controls start after it.
        application.RunUntilFirstPresent();
#if VANTREL_MEDIA_CONTROLS_BUS
        // Null without a session bus: the program then runs without media controls. It stops
        // serving at the end of this block, before the form's shutdown.
        const auto media_controls =
            session_bus_answers && !application.Terminated()
                ? app::MprisService::Start(*form, application, [&backend] { backend.Wake(); })
                : nullptr;
#endif
        application.Run();
    } catch (const std::exception& error) {
        return Fail(std::string("stopped by an error while running: ") + error.what());
    }
    return 0;
}
