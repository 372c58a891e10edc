#pragma once

#include "geometry/Region.h"
#include "platform/Export.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace varnel::platform {

// The lParam of WM_PAINT, as DispatchMessage hands it to the procedure: the window's retained
// 32-bit pixel buffer (blue in the low byte, alpha in the top byte, top row first) and the part
// that needs painting. Pixels outside the dirty part keep what was painted before. After the
// procedure returns, the dirty part is copied to the screen.
struct PaintRequest {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
    Rect bounds;    // bounding box of the dirty part
    const Rect* rects = nullptr;
    int rectCount = 0;
};

// rect == nullptr: the whole client area. Clipped to the client area; adds to the update
// region, and a WM_PAINT follows when the thread has no other messages.
VARNEL_PLATFORM_API bool InvalidateRect(WindowHandle window, const Rect* rect);
VARNEL_PLATFORM_API bool InvalidateRegion(WindowHandle window, const Region& region);
VARNEL_PLATFORM_API bool ValidateRect(WindowHandle window, const Rect* rect);
VARNEL_PLATFORM_API bool GetUpdateRegion(WindowHandle window, Region& region);
// Paints the window now when it has an update region (procedure, then copy to the screen).
// True when something was painted.
VARNEL_PLATFORM_API bool UpdateWindow(WindowHandle window);

// A copy of what the window last put to the screen: width x height pixels, top row first.
// Empty for an unknown window or one never painted.
VARNEL_PLATFORM_API std::vector<std::uint32_t> ReadWindowPixels(WindowHandle window, int& width,
                                                                int& height);

} // namespace varnel::platform
