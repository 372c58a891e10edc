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

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint8_t ClampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

} // namespace varnel::pixel
