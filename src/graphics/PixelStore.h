#pragma once

// The pixel write modes, inline for the shape routines' inner loops. Only the graphics
// sources include this.

#include "graphics/DIB.h"
#include "graphics/PixelAccess.h"

namespace varnel {

inline void TDIB::StorePlain(uint8_t* p, uint32_t colour) const {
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
            p[i] = pixel::ClampByte(p[i] + static_cast<int>(colour >> (8 * i) & 0xFF));
        }
        break;
    case PixelMode::Subtract:
        for (int i = 0; i < bytes; ++i) {
            p[i] = pixel::ClampByte(p[i] - static_cast<int>(colour >> (8 * i) & 0xFF));
        }
        break;
    case PixelMode::OneChannel:
        if (channel_ < bytes) {
            p[channel_] = static_cast<uint8_t>(colour >> (8 * channel_));
        }
        break;
    }
}

// The common case, a normal write into 32 bits, stays inline; the other modes go out of line.
inline void TDIB::StoreCovered(uint8_t* p, uint32_t colour, int32_t a) const {
    if (pixelMode_ == PixelMode::Normal && bitCount_ == 32) {
        pixel::Store32(p, pixel::Mix(pixel::Load32(p), colour, static_cast<uint32_t>(a)));
    } else {
        StoreCoveredModes(p, colour, a);
    }
}

} // namespace varnel
