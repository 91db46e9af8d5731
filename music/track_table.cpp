#include "music/track_table.h"

namespace vantrel::music {

void TrackTable::InitTrackTable() {
    std::string_view text = assets::MenuText();
    for (auto& line : MenuLines) {
        auto end = text.find('\n');
        line = std::string(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    SelectedTrack = 1;
}

std::string_view TrackTable::Title(int track) const {
    const std::string_view line = MenuLine(track);
    // The leader is the run of dots that ends at the handle's opening parenthesis; a title may
    // hold dots of its own.
    const size_t open = line.rfind('(');
    const size_t leader = line.find_last_not_of('.', open - 1);
    return line.substr(0, leader + 1);
}

std::string_view TrackTable::Composer(int track) const {
    const std::string_view line = MenuLine(track);
    const size_t open = line.rfind('(');
    return line.substr(open + 1, line.size() - open - 2);
}

assets::EmbeddedModule TrackTable::Module(int track) const {
    if (track < 1 || track > kTrackCount) return {nullptr, 0, ""};
    return assets::TrackModules()[static_cast<std::size_t>(track - 1)];
}

}  // namespace vantrel::music
