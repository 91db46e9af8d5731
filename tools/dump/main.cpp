// vantrel-dump: writes what the music disk carries and computes, without a window or a sound
// device, so that tests and people can look at it.
//
//   vantrel-dump assets DIR    the embedded modules and menu lines, and the seven images
#include <cstdio>
#include <cstring>

#include "tools/dump/dump_assets.h"
#include "tools/dump/dump_images.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vantrel-dump assets DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "assets") == 0 && argc == 3) {
        return vantrel::dump::DumpAssets(argv[2]) && vantrel::dump::DumpImages(argv[2]) ? 0 : 1;
    }
    return Usage();
}
