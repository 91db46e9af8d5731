#include "tools/dump/dump_frames.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/main_form.h"
#include "platform/window/test_window_backend.h"
#include "tools/dump/dump_images.h"
#include "tools/dump/png_writer.h"

namespace vantrel::dump {

namespace {

// The audio library's place is taken by one that accepts every call and plays nothing, so
// that start-up takes its ordinary path.
int32_t SilentVersion() { return music::kExpectedLibraryVersion; }
int32_t SilentInit(int32_t, int32_t, int32_t) { return 1; }
void SilentFree() {}
int32_t SilentLoad(int32_t, const void*, uint32_t, uint32_t, uint32_t) { return 1; }
void SilentMusicFree() {}
int32_t SilentPlay() { return 1; }
const music::AudioLibrary kSilentLibrary{SilentVersion, SilentInit,      SilentFree,
                                         SilentLoad,    SilentMusicFree, SilentPlay};

// A display that lists no modes and stays in its own.
class NoDisplayModes : public display::DisplaySettings {
public:
    bool EnumDisplaySettings(uint32_t, display::DisplayModeRecord&) override { return false; }
    int32_t ChangeDisplaySettings(const display::DisplayModeRecord* mode, uint32_t) override {
        return mode == nullptr ? display::kChangeSuccessful : display::kChangeFailed;
    }
};

}  // namespace

bool DumpFrames(const std::filesystem::path& dir, const std::vector<long>& frames,
                int selected_track) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "vantrel-dump: cannot create %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    window::TestWindowBackend backend;
    window::Application application(backend);
    NoDisplayModes display;
    app::TMainForm form(backend, application, kSilentLibrary, display);
    form.FormCreate();
    form.Tracks.SelectedTrack = selected_track;

    std::vector<long> wanted(frames);
    std::sort(wanted.begin(), wanted.end());
    long frame = 0;
    for (long target : wanted) {
        for (; frame < target; ++frame) form.SkipFrame();
        if (frame == target) {
            bool done = true;
            form.AppIdle(done);
            ++frame;
        }
        const paint::Bitmap32& buffer = form.PaintBox.Buffer();
        const std::string name = "frame_" + std::to_string(target);
        if (!WriteRawImage(dir / (name + ".raw"), buffer) ||
            !WritePng(dir / (name + ".png"), buffer)) {
            return false;
        }
    }
    return true;
}

}  // namespace vantrel::dump
