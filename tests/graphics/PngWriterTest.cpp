/*
 * Writes small bitmaps with WritePng and reads them back through libpng as RGBA bytes. The
 * comparison covers the conversion from premultiplied to straight colour, 24-bit input, and the
 * error text returned on failure. An empty string means success.
 */
#include "graphics/PngWriter.h"
#include "graphics/DIB.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

namespace varnel {
namespace {

// Returns an empty vector on failure and then leaves width and height alone.
std::vector<uint8_t> ReadRgba(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {};
    }
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

TEST(PngWriterTest, WritesStraightColoursFromPremultipliedPixels) {
    const std::filesystem::path dir = VARNEL_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "png-writer.png").string();

    TDIB dib(3, 2);
    dib.FillRect({0, 0, 1, 1}, 0xFF102030); // opaque: red 0x10, green 0x20, blue 0x30
    // Divided by its alpha, 0x40 * 255 / 0x80 = 127.5, which is stored as 0x80.
    dib.FillRect({1, 0, 2, 1}, 0x80400000); // half-transparent, premultiplied red 0x40
    ASSERT_EQ(WritePng(dib, path), "");

    int width = 0;
    int height = 0;
    const auto rgba = ReadRgba(path, width, height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin(), rgba.begin() + 12)),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0x80, 0, 0, 0x80, 0, 0, 0, 0}));

    TDIB rgb(2, 1, 24);
    rgb.FillRect({0, 0, 1, 1}, 0xABCDEF);
    ASSERT_EQ(WritePng(rgb, path), "");
    const auto back = ReadRgba(path, width, height);
    // Width and height still hold earlier values if this read fails, so the size is what guards
    // the iterators below.
    ASSERT_EQ(back.size(), 8u);
    EXPECT_EQ((std::vector<uint8_t>(back.begin(), back.begin() + 4)),
              (std::vector<uint8_t>{0xAB, 0xCD, 0xEF, 0xFF}));

    EXPECT_NE(WritePng(TDIB(), path), "");
    EXPECT_NE(WritePng(dib, (dir / "no-such-folder" / "x.png").string()), "");
}

} // namespace
} // namespace varnel
