/*
 * Repacks 32-bit pixels into tightly packed RGB or RGBA bytes and encodes them with libpng's
 * simplified write-to-memory interface. The WritePng overloads wrap this to write files and always
 * ask for RGB, dropping alpha.
 */
#include "tools/dump/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "tools/dump/output_files.h"

namespace vantrel::dump {

bool EncodePng(const paint::Color32* pixels, int width, int height, int pitch, PngChannels channels,
               std::vector<unsigned char>& png) {
    // Zero or negative sizes fail before anything is allocated.
    if (width <= 0 || height <= 0) return false;
    const int bytes_per_pixel = channels == PngChannels::Rgba ? 4 : 3;
    std::vector<png_byte> bytes(static_cast<std::size_t>(width) * height * bytes_per_pixel);
    png_byte* out = bytes.data();
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, from one row start to the next, and it may exceed
        // width.
        const paint::Color32* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            *out++ = paint::RedOf(row[x]);
            *out++ = paint::GreenOf(row[x]);
            *out++ = paint::BlueOf(row[x]);
            if (channels == PngChannels::Rgba) *out++ = paint::AlphaOf(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == PngChannels::Rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // This is the stride in bytes of the packed buffer, so a 400-pixel RGB row takes 1200.
    const png_int_32 row_stride = width * bytes_per_pixel;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), row_stride, nullptr) ==
        0) {
        // png_image_free releases whatever libpng still holds for the image, on failure as well as
        // on success.
        png_image_free(&image);
        return false;
    }
    // The buffer gets the measured length. The second call sets size to the bytes actually
    // written, and the resize after it trims to that.
    png.resize(size);
    const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(),
                                                   row_stride, nullptr) != 0;
    png.resize(size);
    png_image_free(&image);
    return written;
}

bool WritePng(const std::filesystem::path& path, const paint::Color32* pixels, int width,
              int height, int pitch) {
    std::vector<unsigned char> png;
    if (!EncodePng(pixels, width, height, pitch, PngChannels::Rgb, png)) {
        std::fprintf(stderr, "vantrel-dump: %s: cannot encode %d x %d pixels as PNG\n",
                     path.string().c_str(), width, height);
        return false;
    }
    return WriteFile(path, png.data(), png.size());
}

bool WritePng(const std::filesystem::path& path, const paint::Bitmap32& bitmap) {
    // The bitmap's width is passed as the pitch, so its rows are read as following each other with
    // no gap.
    return WritePng(path, bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Width());
}

}  // namespace vantrel::dump
