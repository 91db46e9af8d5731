// The program's command line: --help, --version, --scale N, --continuous and --export DIR. Without
// arguments the program runs as it always does; an option changes only what it names. Plain
// functions of their arguments, safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::app {

inline constexpr std::string_view kProgramName = "vantrel-n-beeps";
inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;
// The exit code of a command line the program does not understand.
inline constexpr int kExitBadCommandLine = 2;

struct CommandLine {
    enum class Action {
        Run,      // open the window and play
        Help,     // print the usage to standard output
        Version,  // print the name and version to standard output
        Export,   // write the tracks into `export_folder` as files, without a window
        Refuse,   // print `error` and the usage line to standard error
    };
    Action action = Action::Run;
    int scale = 0;              // 1 to 8 when --scale was given, else 0: the desktop decides
    bool continuous = false;    // --continuous: after a track ends the next one plays
    std::string export_folder;  // for Export: the folder as given, never empty
    std::string error;          // one line, without the program's name, for Refuse
};

// Reads the arguments after the program's name in order; --help and --version act as soon as
// they are met, the first argument that is not understood refuses the whole line, and "--" ends
// the options (nothing may follow it: the program takes no other arguments).
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// "usage: vantrel-n-beeps [--scale N] [--continuous] [--export DIR] [--help] [--version]"
std::string UsageLine();
std::string HelpText();
std::string VersionText();

// Writes one line to standard error: the program's name, a colon and `what`.
void ReportProblem(std::string_view what);

}  // namespace vantrel::app
