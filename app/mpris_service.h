// The desktop's media controls: the player interface of the session bus (the disk's name,
// what plays, next, previous, play, pause, stop, full-screen, raise and quit), served on the
// loop's thread. Bus calls change the program's state only through the main form's own
// operations, and every change of what the bus shows, a key's included, is announced at the
// start of the loop's next pass. The loop never waits for the bus: a pass serves a bounded
// number of messages, carries out only the last of a run of track changes or full-screen
// switches, and announces nothing more while the bus has not taken what was sent before.
// Main thread only, apart from the wake function it is given.
#pragma once

#include <functional>
#include <memory>

#include "app/main_form.h"
#include "platform/window/application.h"

namespace vantrel::app {

inline constexpr const char* kMprisBusName = "org.mpris.MediaPlayer2.vantrel_n_beeps";
// The desktop entry's file name without ".desktop", as the build names it.
inline constexpr const char* kDesktopEntry = VANTREL_DESKTOP_ID;

// Asks the session bus for a sign of life before anything else uses it: SDL's video start
// registers with the bus and waits for it without end. True when no bus is configured or it
// answers within two seconds. False when it does not answer: the bus is then hidden from the
// rest of the process (SDL finds no bus and goes on without it), one line on standard error says
// the media controls are left out, and MprisService::Start must not be called.
bool SessionBusAnswers();

class MprisService {
  public:
    // Connects to the session bus, takes the disk's name (or, when another player has it, the
    // name with ".instance<pid>" added) and serves from every pass of `application`. `wake`
    // must end a blocked wait of the loop and be safe from any thread. Null when no session
    // bus is configured (quietly) or when it cannot be reached or refuses both names (with one
    // line on standard error); the program then runs without media controls.
    static std::unique_ptr<MprisService> Start(TMainForm& form, window::Application& application,
                                               std::function<void()> wake);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // The name taken on the bus.
    const std::string& BusName() const;

    class Connection;

  private:
    explicit MprisService(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace vantrel::app
