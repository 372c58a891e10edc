/*
 * Writes a 24- or 32-bit bitmap to a PNG file and returns an empty string on success or a reason
 * on failure. The pixels are first converted to tightly packed RGB or RGBA rows with straight
 * alpha, then handed to libpng. A libpng error stores its message and jumps back into WritePng,
 * which returns it.
 */
#include "graphics/PngWriter.h"

#include "graphics/DIB.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace varnel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Also runs when creation failed, as libpng accepts pointers to null handles here.
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    // The message is copied before the jump into the string registered with
    // png_create_write_struct. libpng requires that an error handler never return.
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

} // namespace

std::string WritePng(const TDIB& dib, const std::string& path) {
    if (dib.Empty() || (dib.BitCount() != 32 && dib.BitCount() != 24)) {
        return "only 24- and 32-bit bitmaps can be written";
    }
    const int width = dib.Width();
    const int height = dib.Height();
    const int channels = dib.BitCount() / 8;
    // Rows are converted before libpng is involved, so no C++ object lives across its longjmp.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // Source rows are Stride() bytes apart and may be padded, while the output rows are
        // packed.
        const uint8_t* s = dib.Bits() + static_cast<size_t>(y) * dib.Stride();
        uint8_t* d = rows.data() + static_cast<size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x, s += channels, d += channels) {
            const int a = channels == 4 ? s[3] : 255;
            for (int c = 0; c < 3; ++c) {
                // Blue is stored first in the bitmap, and PNG wants red first.
                const int v = s[2 - c];
                // Undoes the premultiplication, rounding to nearest: v = 64 at a = 128 gives
                // (16320 + 64) / 128 = 128. Zero alpha would divide by zero, so it gives black,
                // and a colour above its alpha is capped at 255. At a = 255 the value is
                // unchanged.
                d[c] = static_cast<uint8_t>(a == 0 ? 0 : std::min(255, (v * 255 + a / 2) / a));
            }
            if (channels == 4) {
                d[3] = static_cast<uint8_t>(a);
            }
        }
    }
    std::vector<png_bytep> rowPointers(height);
    for (int y = 0; y < height; ++y) {
        rowPointers[y] = rows.data() + static_cast<size_t>(y) * width * channels;
    }

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return "cannot open " + path;
    }
    std::string reason;
    // Declared after the file and the reason so that it is destroyed before them, since libpng
    // holds pointers to both.
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, OnPngError, OnPngWarning);
    if (write.png == nullptr || (write.info = png_create_info_struct(write.png)) == nullptr) {
        return "out of memory";
    }
    // Must come before the writing calls below, whose errors land here with a nonzero result.
    if (setjmp(png_jmpbuf(write.png))) {
        return reason.empty() ? "PNG write failed" : reason;
    }
    png_init_io(write.png, file.get());
    png_set_IHDR(write.png, write.info, width, height, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write.png, write.info);
    png_write_image(write.png, rowPointers.data());
    png_write_end(write.png, nullptr);
    // Flushes buffered data so that a full disk is reported, because FileCloser ignores the result
    // of fclose.
    if (std::fflush(file.get()) != 0) {
        return "cannot write " + path;
    }
    return {};
}

} // namespace varnel
