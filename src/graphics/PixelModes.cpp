#include "graphics/DIB.h"
#include "graphics/PixelAccess.h"

namespace varnel {

using pixel::ClampByte;

void TDIB::StorePlain(uint8_t* p, uint32_t colour) const {
    const int bytes = BytesPerPixel();
    switch (pixelMode_) {
    case PixelMode::Normal:
        if (bytes == 4) {
            pixel::Store32(p, colour);
        } else {
            for (int i = 0; i < bytes; ++i) {
                p[i] = static_cast<uint8_t>(colour >> (8 * i));
            }
        }
        break;
    case PixelMode::Add:
        for (int i = 0; i < bytes; ++i) {
            p[i] = ClampByte(p[i] + static_cast<int>(colour >> (8 * i) & 0xFF));
        }
        break;
    case PixelMode::Subtract:
        for (int i = 0; i < bytes; ++i) {
            p[i] = ClampByte(p[i] - static_cast<int>(colour >> (8 * i) & 0xFF));
        }
        break;
    case PixelMode::OneChannel:
        if (channel_ < bytes) {
            p[channel_] = static_cast<uint8_t>(colour >> (8 * channel_));
        }
        break;
    }
}

void TDIB::StoreCovered(uint8_t* p, uint32_t colour, int32_t a) const {
    const int bytes = BytesPerPixel();
    switch (pixelMode_) {
    case PixelMode::Normal:
        for (int i = 0; i < bytes; ++i) {
            const int c = static_cast<int>(colour >> (8 * i) & 0xFF);
            p[i] = ClampByte(p[i] + (c - p[i]) * a / 256);
        }
        break;
    case PixelMode::Add:
        for (int i = 0; i < bytes; ++i) {
            p[i] = ClampByte(p[i] + static_cast<int>(colour >> (8 * i) & 0xFF) * a / 256);
        }
        break;
    case PixelMode::Subtract:
        for (int i = 0; i < bytes; ++i) {
            p[i] = ClampByte(p[i] - static_cast<int>(colour >> (8 * i) & 0xFF) * a / 256);
        }
        break;
    case PixelMode::OneChannel:
        if (channel_ < bytes) {
            const int b = p[channel_];
            const int c = static_cast<int>(colour >> (8 * channel_) & 0xFF);
            p[channel_] = ClampByte(b - (a * (b - c) + 255) / 256);
        }
        break;
    }
}

} // namespace varnel
