#include "tools/dump/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace vantrel::dump {

bool WritePng(const std::filesystem::path& path, const paint::Color32* pixels, int width,
              int height, int pitch) {
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "vantrel-dump: %s: a PNG needs at least one pixel\n", path.c_str());
        return false;
    }
    std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
    png_byte* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const paint::Color32* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            *out++ = paint::RedOf(row[x]);
            *out++ = paint::GreenOf(row[x]);
            *out++ = paint::BlueOf(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) == 0) {
        std::fprintf(stderr, "vantrel-dump: cannot write %s: %s\n", path.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePng(const std::filesystem::path& path, const paint::Bitmap32& bitmap) {
    return WritePng(path, bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Width());
}

}  // namespace vantrel::dump
