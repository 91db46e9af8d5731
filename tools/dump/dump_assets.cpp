/*
 * Writes every embedded track module, then the menu text and then the scroll text as files under
 * dir. It stops at the first folder or write failure, and output_files has already reported that
 * failure on stderr.
 */
#include "tools/dump/dump_assets.h"

#include <cstdio>
#include <filesystem>

#include "assets/embedded.h"
#include "effects/scroll_text.h"
#include "tools/dump/output_files.h"

namespace vantrel::dump {

bool DumpAssets(const std::filesystem::path& dir) {
    if (!CreateFolder(dir / "tracks")) return false;
    auto modules = assets::TrackModules();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        char name[32];
        // Tracks are numbered from 1 with two digits, so the third module with extension "xm"
        // becomes 03.xm.
        std::snprintf(name, sizeof name, "%02zu.%s", i + 1, modules[i].extension);
        if (!WriteFile(dir / "tracks" / name, modules[i].data, modules[i].size)) return false;
    }
    auto menu = assets::MenuText();
    auto text = effects::ScrollText();
    // The && stops at the first failure, so scrolltext.bin is not written when menu.txt fails.
    return WriteFile(dir / "menu.txt", menu.data(), menu.size()) &&
           WriteFile(dir / "scrolltext.bin", text.data(), text.size());
}

}  // namespace vantrel::dump
