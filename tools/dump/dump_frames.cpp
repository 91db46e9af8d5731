/*
 * Runs a headless form through frames in ascending order and writes the back buffer after each
 * wanted frame as a raw block and a PNG.
 */
#include "tools/dump/dump_frames.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/headless_form.h"
#include "tools/dump/dump_images.h"
#include "tools/dump/output_files.h"
#include "tools/dump/png_writer.h"

namespace vantrel::dump {

bool DumpFrames(const std::filesystem::path& dir, const std::vector<long>& frames,
                int selected_track) {
    if (!CreateFolder(dir)) return false;
    app::HeadlessForm headless;
    app::TMainForm& form = headless.CreateForm();
    headless.SelectTrack(selected_track);

    // A sorted copy lets one pass only move forward. A duplicate such as {5, 5} runs frame 5 once,
    // because frame is then 6, and writes the same files again from the unchanged buffer.
    std::vector<long> wanted(frames);
    std::sort(wanted.begin(), wanted.end());
    long frame = 0;
    for (long target : wanted) {
        // Frames before the target are only skipped. The target itself runs through AppIdle, so
        // the back buffer shows it.
        for (; frame < target; ++frame) form.SkipFrame();
        if (frame == target) {
            bool done = true;
            form.AppIdle(done);
            ++frame;
        }
        const paint::Bitmap32& buffer = form.BackBuffer();
        const std::string name = "frame_" + std::to_string(target);
        if (!WriteRawImage(dir / (name + ".raw"), buffer) ||
            !WritePng(dir / (name + ".png"), buffer)) {
            return false;
        }
    }
    return true;
}

}  // namespace vantrel::dump
