/*
 * Turns the program's arguments into one CommandLine value and builds the texts the program
 * prints. ParseCommandLine walks the arguments once, from left to right. Every failure goes
 * through Refuse, so a refused line carries only its action and message. Scale values are checked
 * by ParseScale, and ScaleRange names the same bounds for the messages and the help. UsageLine
 * opens HelpText, and ReportProblem puts the program's name before each error line.
 */
#include "app/command_line.h"

#include <charconv>
#include <cstdio>

#include "music/track_table.h"

namespace vantrel::app {

namespace {

// A whole number from kMinScale to kMaxScale, written in plain decimal digits.
bool ParseScale(std::string_view text, int& scale) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts a leading '-' for an int, so the sign test is what refuses "-3". stop !=
    // end refuses trailing text such as "3x". A number too large for an int fails through the
    // error check.
    if (text.empty() || error != std::errc() || stop != end || text.front() == '-' ||
        text.front() == '+') {
        return false;
    }
    // Values such as 0 or 9 are refused here and leave `scale` untouched, as every refusal does.
    if (value < kMinScale || value > kMaxScale) return false;
    scale = value;
    return true;
}

// "from 1 to 8", as the messages and the help name the scales.
std::string ScaleRange() {
    return "from " + std::to_string(kMinScale) + " to " + std::to_string(kMaxScale);
}

// Only the action and the message are set; every other field keeps its default.
CommandLine Refuse(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    // Later arguments override earlier ones: a second --scale replaces the first, and a second
    // --export replaces the first folder.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // It returns at once, so arguments after --help or --version are never checked, even ones
        // that would be refused.
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (argument == "--") {
            // The end of the options: the program takes no other arguments.
            if (i + 1 < arguments.size()) {
                return Refuse("unexpected argument '" + std::string(arguments[i + 1]) + "'");
            }
            break;
        }
        if (argument == "--continuous") {
            line.continuous = true;
            continue;
        }
        if (argument == "--export" || argument.starts_with("--export=")) {
            std::string_view folder;
            if (argument == "--export") {
                if (i + 1 == arguments.size()) return Refuse("--export needs a folder");
                // The next argument is taken as the folder whatever it is, so "--export --help"
                // names a folder called "--help".
                folder = arguments[++i];
            } else {
                // For "--export=out", the first '=' is at index 8 and the folder is "out".
                // "--export=" leaves the folder empty, and that is refused below.
                folder = argument.substr(argument.find('=') + 1);
            }
            if (folder.empty()) return Refuse("--export needs a folder");
            line.action = CommandLine::Action::Export;
            line.export_folder = std::string(folder);
            continue;
        }
        std::string_view value;
        if (argument == "--scale") {
            if (i + 1 == arguments.size()) return Refuse("--scale needs a number " + ScaleRange());
            value = arguments[++i];
        } else if (argument.starts_with("--scale=")) {
            value = argument.substr(argument.find('=') + 1);
        } else if (argument.starts_with("-")) {
            return Refuse("unknown option '" + std::string(argument) + "'");
        } else {
            return Refuse("unexpected argument '" + std::string(argument) + "'");
        }
        // line.scale is written only on success, so the last valid --scale wins.
        if (!ParseScale(value, line.scale)) {
            return Refuse("--scale takes a whole number " + ScaleRange() + ", not '" +
                          std::string(value) + "'");
        }
    }
    return line;
}

std::string UsageLine() {
    return "usage: " + std::string(kProgramName) +
           " [--scale N] [--continuous] [--export DIR] [--help] [--version]";
}

std::string HelpText() {
    return UsageLine() +
           "\n"
           "\n"
           "Vantrel'n'Beeps #02: a music disk. " +
           std::to_string(music::kTrackCount) +
           " tracker modules play while a\n"
           "checkerboard turns behind the title, a track menu and a sine-wave scroller.\n"
           "\n"
           "Options:\n"
           "  --scale N   show the 400 x 300 frame N times larger (N " +
           ScaleRange() +
           "); without\n"
           "              it, the desktop's integer scale factor, shrunk to fit the screen\n"
           "  --continuous\n"
           "              play the tracks one after another, after the last the first,\n"
           "              instead of repeating the chosen one\n"
           "  --export DIR\n"
           "              write the tracks into the folder DIR as files and exit, without\n"
           "              a window or sound: each module as it is inside the program\n"
           "              (\"01 Neon Overture.xm\" ...) and one pass of it rendered to a\n"
           "              tagged FLAC file (\"01 Neon Overture.flac\" ...); it overwrites\n"
           "              nothing: if any of these files exists it writes none of them\n"
           "  --help      print this help and exit\n"
           "  --version   print the name and version and exit\n"
           "\n"
           "Keys: Up and Down choose a track, Enter plays it, Alt+Enter switches full\n"
           "screen on and off, Esc quits. The desktop's media controls can also switch\n"
           "continuous play (loop Playlist, Track or None) and shuffle.\n"
           "\n"
           "Exit status: 0 on every ordinary end, 1 when no window can be opened or an\n"
           "export fails (nothing of it is kept then), 2 for a command line it does not\n"
           "understand.\n";
}

void ReportProblem(std::string_view what) {
    // %.*s prints exactly the view's characters, because a string_view need not end in a null.
    std::fprintf(stderr, "%s: %.*s\n", std::string(kProgramName).c_str(),
                 static_cast<int>(what.size()), what.data());
}

std::string VersionText() {
    // VANTREL_PROGRAM_VERSION must expand to a string literal, since it is joined to " " by
    // literal concatenation.
    return std::string(kProgramName) + " " VANTREL_PROGRAM_VERSION "\n";
}

}  // namespace vantrel::app
