// The stored data block and the PNG writer of the dump tool.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/system.h"
#include "tools/dump/dump_images.h"
#include "tools/dump/png_writer.h"

namespace vantrel::dump {
namespace {

// The block holds the width and then the height as 4-byte little-endian counts, followed by each
// Color32 with its low byte first. So 0xAABBCCDD is stored as DD CC BB AA.
TEST(ImageDataBlock, SizeThenPixelsAsBlueGreenRedAlpha) {
    paint::Bitmap32 bitmap(2, 1);
    bitmap.SetPixel(0, 0, 0xAABBCCDD);
    bitmap.SetPixel(1, 0, 0x01020304);
    const std::vector<std::uint8_t> expected = {2,    0,    0,    0,    1,    0,    0,    0,
                                                0xDD, 0xCC, 0xBB, 0xAA, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(ImageDataBlock(bitmap), expected);
}

// A height of 300 needs two bytes, which exposes the byte order. Row 299 of a one-pixel-wide image
// starts at 8 + 4 * 299, so rows follow each other from the top with no padding.
TEST(ImageDataBlock, RowsRunTopFirst) {
    paint::Bitmap32 bitmap(1, 300);
    bitmap.SetPixel(0, 0, 0x11);
    bitmap.SetPixel(0, 299, 0x22);
    const std::vector<std::uint8_t> block = ImageDataBlock(bitmap);
    ASSERT_EQ(block.size(), 8u + 4u * 300u);
    EXPECT_EQ(block[4], 0x2C);  // 300 = 0x012C
    EXPECT_EQ(block[5], 0x01);
    EXPECT_EQ(block[8], 0x11);
    EXPECT_EQ(block[8 + 4 * 299], 0x22);
}

// Makes a scratch folder and removes it with everything inside when the object is destroyed, even
// if an assertion ends the test early.
class TempDir {
  public:
    TempDir() { path_ = test::MakeScratchFolder("png-test-"); }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

TEST(PngWriter, WritesRgbThatReadsBack) {
    paint::Bitmap32 bitmap(3, 2);
    const paint::Color32 pixels[] = {0xFF102030, 0x00405060, 0x80708090,
                                     0xFFFFFFFF, 0x00000000, 0x12ABCDEF};
    for (int i = 0; i < 6; ++i) bitmap.SetPixel(i % 3, i / 3, pixels[i]);
    TempDir dir;
    const std::filesystem::path file = dir.path() / "picture.png";
    ASSERT_TRUE(WritePng(file, bitmap));

    // libpng's simplified read API needs a zeroed png_image with its version set before
    // png_image_begin_read_from_file.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, file.string().c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // The PNG is read back as 8-bit RGB. Pixels with alpha 0x00 or 0x12 keep their colour
    // channels, so 0x00405060 reads back as 40 50 60.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "alpha is dropped";
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rgb[3 * i], paint::RedOf(pixels[i])) << i;
        EXPECT_EQ(rgb[3 * i + 1], paint::GreenOf(pixels[i])) << i;
        EXPECT_EQ(rgb[3 * i + 2], paint::BlueOf(pixels[i])) << i;
    }
}

TEST(PngWriter, ReportsAFileItCannotWrite) {
    TempDir dir;
    // A folder that does not exist and a default, empty bitmap both make WritePng return false.
    EXPECT_FALSE(WritePng(dir.path() / "missing" / "picture.png", paint::Bitmap32(1, 1)));
    EXPECT_FALSE(WritePng(dir.path() / "empty.png", paint::Bitmap32()));
}

TEST(DumpImages, WritesSevenBlocksAndPictures) {
    TempDir dir;
    ASSERT_TRUE(DumpImages(dir.path()));
    // Each raw size is 8 header bytes plus 4 per pixel; the first image gives 8 + 4 * 400 * 57 =
    // 91208. The sizes follow the image indexes 0 to 6.
    const std::uintmax_t sizes[] = {8 + 4 * 400 * 57, 8 + 4 * 641 * 439, 8 + 4 * 320 * 120,
                                    8 + 4 * 724 * 4,  8 + 4 * 724 * 4,   8 + 4 * 215 * 1,
                                    8 + 4 * 400 * 16};
    for (int i = 0; i < 7; ++i) {
        const std::string name = "image" + std::to_string(i);
        EXPECT_EQ(std::filesystem::file_size(dir.path() / (name + ".raw")), sizes[i]) << name;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / (name + ".png"))) << name;
    }
}

}  // namespace
}  // namespace vantrel::dump
