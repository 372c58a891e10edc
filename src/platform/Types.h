#pragma once

#include "geometry/Rect.h"

#include <cstdint>

namespace varnel::platform {

using WindowHandle = std::uintptr_t; // 0 = none

enum class MouseButton { Left, Right, Middle, X1, X2 };

// The runtime speaks the shared geometry.
using varnel::Intersect;
using varnel::Point;
using varnel::Rect;
using varnel::Size;
using varnel::Union;

} // namespace varnel::platform
