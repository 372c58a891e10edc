#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace varnel::pixel {

// Pixel memory is bytes; whole pixels are moved through memcpy so that no aliasing rule is
// broken (the compiler turns these into single loads and stores).
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

inline uint8_t ClampByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Round to nearest, ties to even, for 0 <= v < 2^22: adding 2^23 leaves no fraction bits,
// so the addition itself rounds in the current (nearest-even) mode. Faster than a library
// call where the processor has no rounding instruction in its base set.
inline int32_t RoundNonNegative(float v) {
    constexpr float kShift = 8388608.0f;
    return static_cast<int32_t>((v + kShift) - kShift);
}

// Premultiplied source-over of one pixel, d := s + (d + 1) * keep / 256 per channel, two
// channels at a time in 16-bit lanes; a lane that passes 255 (only for a source whose colour
// exceeds its alpha) saturates instead of spilling into its neighbour.
inline uint32_t SaturateLanes(uint32_t x) {
    const uint32_t over = x & 0x01000100u;
    return (x | (over - (over >> 8))) & 0x00FF00FFu;
}

inline uint32_t Over(uint32_t s, uint32_t d, uint32_t keep) {
    uint32_t rb = ((((d & 0x00FF00FFu) + 0x00010001u) * keep) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((((d >> 8) & 0x00FF00FFu) + 0x00010001u) * keep) >> 8) & 0x00FF00FFu;
    rb = SaturateLanes(rb + (s & 0x00FF00FFu));
    ag = SaturateLanes(ag + ((s >> 8) & 0x00FF00FFu));
    return rb | ag << 8;
}

// Every channel p := p + (c - p) * a / 256 rounded down, that is (p * (256 - a) + c * a) / 256,
// for a in 0..256; each 16-bit lane stays below 65536.
inline uint32_t Mix(uint32_t p, uint32_t c, uint32_t a) {
    const uint32_t keep = 256 - a;
    const uint32_t rb = (((p & 0x00FF00FFu) * keep + (c & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        ((((p >> 8) & 0x00FF00FFu) * keep + ((c >> 8) & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    return rb | ag << 8;
}

// Every channel times scale / 256 (scale 0..255), two channels at a time.
inline uint32_t ScaleChannels(uint32_t s, uint32_t scale) {
    const uint32_t rb = ((s & 0x00FF00FFu) * scale >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((s >> 8) & 0x00FF00FFu) * scale >> 8) & 0x00FF00FFu;
    return rb | ag << 8;
}

} // namespace varnel::pixel
