#include "PngFile.h"

#include "HostSystem.h"
#include "ModuleLoader.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace varnel::host {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
    png_longjmp(png, 1);
}

// Nothing here may hold a value across the jump back from a libpng error.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, png_bytepp rows, int width,
                int height) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

void WritePicturePng(const std::string& path, const std::uint8_t* bottomUpBgr, int width,
                     int height) {
    std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "wb"));
    if (!file)
        throw HostError("cannot write " + path + ": " + std::strerror(errno));

    // Rows top-down, red first, prepared before libpng's non-local exits can skip destructors.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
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

    std::string reason;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, &PngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = png && info && WriteImage(png, info, file.get(), rows.data(), width, height);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    const bool closed = std::fclose(file.release()) == 0;
    if (!ok || !closed) {
        RemoveFile(path);
        throw HostError("cannot write " + path + ": " + (reason.empty() ? "write failed" : reason));
    }
}

} // namespace varnel::host
