#pragma once

#include "platform/Types.h"

#include <cstdint>

namespace varnel::platform {

// A touch gesture, as the window system recognised it. wParam packs the gesture (see
// MakeGestureWParam); lParam is the screen point of the gesture's centre (MakePointParam).
// Backends without touch input deliver none; the headless backend sends synthetic ones.
constexpr std::uint32_t WM_GESTURE = 0x0119;

namespace gesture {
constexpr int Zoom = 3;
constexpr int Pan = 4;
constexpr int Rotate = 5;
constexpr int TwoFingerTap = 6;
constexpr int PressAndTap = 7;

constexpr int Begin = 1;
constexpr int Inertia = 2;
constexpr int End = 4;

// One radian of a rotate gesture's argument.
constexpr double ArgumentPerRadian = 65536.0;
} // namespace gesture

struct GestureInfo {
    int id = 0;
    int flags = 0;
    // Zoom: the distance between the two touch points in pixels; rotate: the angle turned since
    // the gesture began, in 65536ths of a radian, counter-clockwise positive.
    std::int32_t argument = 0;
};

inline std::uintptr_t MakeGestureWParam(const GestureInfo& g) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint32_t>(g.argument)) << 16) |
           (static_cast<std::uintptr_t>(g.flags & 0xFF) << 8) |
           static_cast<std::uintptr_t>(g.id & 0xFF);
}
inline GestureInfo GestureFromWParam(std::uintptr_t wParam) {
    return {static_cast<int>(wParam & 0xFF), static_cast<int>((wParam >> 8) & 0xFF),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam >> 16))};
}

} // namespace varnel::platform
