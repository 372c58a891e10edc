#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace varnel::platform {

struct MonitorInfo {
    Rect bounds;
    Rect workArea; // bounds less the desktop's panels and docks
    int pixelsPerInch = 96;
    bool primary = false;
};

VARNEL_PLATFORM_API std::vector<MonitorInfo> GetMonitors();
// The monitor that contains the point, else the nearest one.
VARNEL_PLATFORM_API MonitorInfo MonitorFromPoint(Point screen);
VARNEL_PLATFORM_API MonitorInfo MonitorFromWindow(WindowHandle window);
VARNEL_PLATFORM_API MonitorInfo PrimaryMonitor();
// The primary monitor's pixels per inch.
VARNEL_PLATFORM_API int GetPixelsPerInch();
// The display mode's refresh frequency in Hz (0 when unknown).
VARNEL_PLATFORM_API int GetDisplayRefreshHz();
// The compositor's refresh rate as num/den refreshes per second; false when no compositor
// reports its timing.
VARNEL_PLATFORM_API bool GetCompositorRate(std::uint32_t& num, std::uint32_t& den);

} // namespace varnel::platform
