#include "graphics/DIB.h"
#include "graphics/PixelAccess.h"

namespace varnel {

// Covered writes of every mode and depth; the divisions by 256 round down (a shift by 8), so
// that full coverage always reaches the colour.
void TDIB::StoreCoveredModes(uint8_t* p, uint32_t colour, int32_t a) const {
    const int bytes = BytesPerPixel();
    switch (pixelMode_) {
    case PixelMode::Normal:
        for (int i = 0; i < bytes; ++i) {
            const int c = static_cast<int>(colour >> (8 * i) & 0xFF);
            p[i] = pixel::ClampByte(p[i] + ((c - p[i]) * a >> 8));
        }
        break;
    case PixelMode::Add:
        for (int i = 0; i < bytes; ++i) {
            p[i] = pixel::ClampByte(p[i] + (static_cast<int>(colour >> (8 * i) & 0xFF) * a >> 8));
        }
        break;
    case PixelMode::Subtract:
        for (int i = 0; i < bytes; ++i) {
            p[i] = pixel::ClampByte(p[i] - (static_cast<int>(colour >> (8 * i) & 0xFF) * a >> 8));
        }
        break;
    case PixelMode::OneChannel:
        if (channel_ < bytes) {
            const int b = p[channel_];
            const int c = static_cast<int>(colour >> (8 * channel_) & 0xFF);
            p[channel_] = pixel::ClampByte(b - ((a * (b - c) + 255) >> 8));
        }
        break;
    }
}

} // namespace varnel
