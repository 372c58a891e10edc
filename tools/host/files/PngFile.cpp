/*
 * Turns a bottom-up BGR picture into top-down RGB rows and has libpng compress them into a growing
 * byte vector. One PngWrite is both the error pointer and the write pointer, so libpng's callbacks
 * leave data and failure text in the same object. An error jumps back into WriteImage, which
 * returns false, and becomes a HostError only after libpng's structs are destroyed.
 */
#include "PngFile.h"

#include "ModuleLoader.h"

#include <png.h>

#include <string>

namespace varnel::host {

namespace {

struct PngWrite {
    std::vector<std::uint8_t> bytes;
    std::string reason;
};

// libpng forbids an error handler to return, so the text is copied out before the jump to
// WriteImage's setjmp.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    static_cast<PngWrite*>(png_get_error_ptr(png))->reason = message;
    png_longjmp(png, 1);
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto& bytes = static_cast<PngWrite*>(png_get_io_ptr(png))->bytes;
    bytes.insert(bytes.end(), data, data + size);
}

void NoFlush(png_structp) {}

// Nothing here may hold a value across the jump back from a libpng error.
bool WriteImage(png_structp png, png_infop info, PngWrite* out, png_bytepp rows, int width,
                int height) {
    // Gives 0 when set and 1 after PngError's jump, so it must precede every call that can fail.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePicturePng(const std::uint8_t* bottomUpBgr, int width, int height) {
    // Rows top-down, red first, prepared before libpng's non-local exits can skip destructors.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 reads source row 2.
        const std::uint8_t* from =
            bottomUpBgr + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
        rows[static_cast<std::size_t>(y)] = rgb.data() + static_cast<std::size_t>(y) * rowBytes;
    }

    PngWrite out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, &PngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = png && info && WriteImage(png, info, &out, rows.data(), width, height);
    // Runs before the throw, so that a failure leaks neither struct.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok)
        throw HostError("cannot make the PNG picture: " +
                        (out.reason.empty() ? std::string("libpng failed") : out.reason));
    return std::move(out.bytes);
}

} // namespace varnel::host
