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

assets::EmbeddedModule TrackTable::Module(int track) const {
    if (track < 1 || track > kTrackCount) return {nullptr, 0, ""};
    return assets::TrackModules()[static_cast<std::size_t>(track - 1)];
}

}  // namespace vantrel::music
