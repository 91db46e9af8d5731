/*
 * Builds the program icon at one size as a PNG, or at several sizes packed into one icon
 * container. The container has a 6-byte header, then one 16-byte directory entry per size, then
 * the PNG data in the same order. Every size is encoded before the parent folder is created, so a
 * size that fails leaves nothing written.
 */
#include "tools/dump/dump_icon.h"

#include <cstdint>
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
    // Folders are created only for a path with a directory part. A bare file name is written in
    // the current directory.
    if (file.has_parent_path() && !CreateFolder(file.parent_path())) return false;
    return WritePng(file, icon);
}

namespace {

// Appends the low `bytes` bytes of value, least significant first. For example, 0x0120 with 2
// bytes gives 0x20 and then 0x01.
void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

bool DumpWindowsIcon(const std::vector<int>& sizes, const std::filesystem::path& file) {
    std::vector<std::vector<unsigned char>> images;
    for (const int size : sizes) {
        const paint::Bitmap32 icon =
            size <= kMaxWindowsIconSize ? assets::MakeProgramIcon(size) : paint::Bitmap32();
        std::vector<unsigned char> png;
        // The pitch passed is size, so rows are taken to be size pixels apart, as WritePng does
        // with a bitmap's width.
        if (icon.Empty() || !EncodePng(icon.Bits(), size, size, size, PngChannels::Rgba, png)) {
            std::fprintf(stderr, "vantrel-dump: no Windows icon of %d px\n", size);
            return false;
        }
        images.push_back(std::move(png));
    }
    constexpr std::uint32_t kHeaderSize = 6;
    constexpr std::uint32_t kEntrySize = 16;
    std::vector<unsigned char> ico;
    PutLittleEndian(ico, 0, 2);  // reserved
    PutLittleEndian(ico, 1, 2);  // an icon, not a cursor
    PutLittleEndian(ico, static_cast<std::uint32_t>(images.size()), 2);
    // The first image starts after the header and all entries. With 3 sizes that is 6 + 16 * 3 =
    // 54.
    std::uint32_t offset = kHeaderSize + kEntrySize * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The one-byte width and height cannot hold 256, so that size is stored as 0.
        const std::uint32_t side = sizes[i] == kMaxWindowsIconSize ? 0 : sizes[i];
        PutLittleEndian(ico, side, 1);  // width
        PutLittleEndian(ico, side, 1);  // height
        PutLittleEndian(ico, 0, 1);     // no palette
        PutLittleEndian(ico, 0, 1);     // reserved
        PutLittleEndian(ico, 1, 2);     // colour planes
        PutLittleEndian(ico, 32, 2);    // bits per pixel
        PutLittleEndian(ico, static_cast<std::uint32_t>(images[i].size()), 4);
        PutLittleEndian(ico, offset, 4);
        // Each image begins where the previous one ends. A 54-byte directory followed by a
        // 1000-byte first PNG puts the second image at 1054.
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& png : images) ico.insert(ico.end(), png.begin(), png.end());
    if (file.has_parent_path() && !CreateFolder(file.parent_path())) return false;
    return WriteFile(file, ico.data(), ico.size());
}

}  // namespace vantrel::dump
