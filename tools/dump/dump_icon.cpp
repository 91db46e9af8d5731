#include "tools/dump/dump_icon.h"

#include <cstdio>

#include "assets/images/program_icon.h"
#include "tools/dump/output_files.h"
#include "tools/dump/png_writer.h"

namespace vantrel::dump {

bool DumpIcon(int size, const std::filesystem::path& file) {
    const paint::Bitmap32 icon = assets::MakeProgramIcon(size);
    if (icon.Empty()) {
        std::fprintf(stderr, "vantrel-dump: no icon of %d px\n", size);
        return false;
    }
    if (file.has_parent_path() && !CreateFolder(file.parent_path())) return false;
    return WritePng(file, icon);
}

}  // namespace vantrel::dump
