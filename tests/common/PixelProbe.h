#pragma once

#include "graphics/DIB.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace varnel::test {

// The 32-bit pixel at absolute bitmap coordinates, ignoring the origin.
inline uint32_t PixelAt(const TDIB& dib, int x, int y) {
    uint32_t v;
    std::memcpy(&v, dib.Bits() + y * dib.Stride() + x * dib.BytesPerPixel(), 4);
    return dib.BytesPerPixel() == 4 ? v : v & 0xFFFFFFu;
}

inline uint8_t ByteAt(const TDIB& dib, int x, int y, int channel) {
    return dib.Bits()[y * dib.Stride() + x * dib.BytesPerPixel() + channel];
}

// One character per pixel, rows separated by '\n': '.' for a zero pixel, '#' for the given
// value and '?' for anything else. Small fixtures read best as such pictures.
inline std::string Picture(const TDIB& dib, uint32_t full) {
    std::string s;
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const uint32_t v = PixelAt(dib, x, y);
            s += v == 0 ? '.' : v == full ? '#' : '?';
        }
        s += '\n';
    }
    return s;
}

} // namespace varnel::test
