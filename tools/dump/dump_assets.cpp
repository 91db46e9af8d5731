#include "tools/dump/dump_assets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "assets/embedded.h"
#include "effects/scroll_text.h"

namespace vantrel::dump {

namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::fprintf(stderr, "vantrel-dump: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

bool DumpAssets(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir / "tracks", error);
    if (error) {
        std::fprintf(stderr, "vantrel-dump: cannot create %s: %s\n", (dir / "tracks").c_str(),
                     error.message().c_str());
        return false;
    }
    auto modules = assets::TrackModules();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (modules[i].data == nullptr) continue;
        char name[32];
        std::snprintf(name, sizeof name, "%02zu.%s", i + 1, modules[i].extension);
        if (!WriteFile(dir / "tracks" / name, modules[i].data, modules[i].size)) return false;
    }
    auto menu = assets::MenuText();
    auto text = effects::ScrollText();
    return WriteFile(dir / "menu.txt", menu.data(), menu.size()) &&
           WriteFile(dir / "scrolltext.bin", text.data(), text.size());
}

}  // namespace vantrel::dump
