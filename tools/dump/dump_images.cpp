/*
 * Turns a bitmap into its data block: width, height and each pixel, every value a 32-bit
 * little-endian word, rows from the top. DumpImages writes each bitmap of the image list under its
 * index, once as that raw block and once as a PNG. It stops at the first file that cannot be
 * written.
 */
#include "tools/dump/dump_images.h"

#include <cstdio>
#include <string>

#include "assets/images/image_list.h"
#include "tools/dump/output_files.h"
#include "tools/dump/png_writer.h"

namespace vantrel::dump {

namespace {

// Emits the value low byte first, four bytes in all.
void PutLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::vector<std::uint8_t> ImageDataBlock(const paint::Bitmap32& bitmap) {
    std::vector<std::uint8_t> block;
    // Reserves 8 header bytes plus 4 per pixel, so a 2 x 3 bitmap takes 8 + 24 = 32 bytes.
    // Widening to size_t before multiplying keeps the product out of int.
    block.reserve(8 + 4 * static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
    PutLittleEndian32(block, static_cast<std::uint32_t>(bitmap.Width()));
    PutLittleEndian32(block, static_cast<std::uint32_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) PutLittleEndian32(block, bitmap.Pixel(x, y));
    }
    return block;
}

bool WriteRawImage(const std::filesystem::path& path, const paint::Bitmap32& bitmap) {
    const std::vector<std::uint8_t> block = ImageDataBlock(bitmap);
    return WriteFile(path, block.data(), block.size());
}

bool DumpImages(const std::filesystem::path& dir) {
    if (!CreateFolder(dir)) return false;
    const paint::Bitmap32List images = assets::CreateImageList();
    // File names count from 0, matching the index passed to Bitmap.
    for (int i = 0; i < images.Count(); ++i) {
        const std::string name = "image" + std::to_string(i);
        if (!WriteRawImage(dir / (name + ".raw"), images.Bitmap(i)) ||
            !WritePng(dir / (name + ".png"), images.Bitmap(i))) {
            return false;
        }
    }
    return true;
}

}  // namespace vantrel::dump
