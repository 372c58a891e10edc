#include "platform/Display.h"

#include "platform/RuntimeState.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace varnel::platform {

namespace {

// VARNEL_PPI gives every display these pixels per inch, for this process: a host that pictures
// the editor at a chosen size sets it before the module starts, which reaches the module's own
// copy of the runtime as well (a DLL's, on Windows). Anything but a positive whole number is
// ignored.
int PixelsPerInchOverride() {
    const char* text = std::getenv("VARNEL_PPI");
    if (text == nullptr)
        return 0;
    const char* end = text + std::strlen(text);
    int ppi = 0;
    const auto [stop, error] = std::from_chars(text, end, ppi);
    return error == std::errc() && stop == end && ppi > 0 ? ppi : 0;
}

} // namespace

std::vector<MonitorInfo> GetMonitors() {
    std::vector<MonitorInfo> monitors;
    {
        std::lock_guard lock(TheRuntime().mutex);
        monitors = TheBackend().Monitors();
    }
    if (const int ppi = PixelsPerInchOverride(); ppi > 0) {
        for (MonitorInfo& m : monitors)
            m.pixelsPerInch = ppi;
    }
    return monitors;
}

MonitorInfo PrimaryMonitor() {
    const auto monitors = GetMonitors();
    for (const MonitorInfo& m : monitors) {
        if (m.primary)
            return m;
    }
    return monitors.empty() ? MonitorInfo{} : monitors.front();
}

MonitorInfo MonitorFromPoint(Point p) {
    const auto monitors = GetMonitors();
    if (monitors.empty())
        return {};
    long long best = LLONG_MAX;
    MonitorInfo nearest = monitors.front();
    for (const MonitorInfo& m : monitors) {
        if (m.bounds.Contains(p))
            return m;
        const long long dx = std::max({m.bounds.left - p.x, 0, p.x - (m.bounds.right - 1)});
        const long long dy = std::max({m.bounds.top - p.y, 0, p.y - (m.bounds.bottom - 1)});
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = m;
        }
    }
    return nearest;
}

MonitorInfo MonitorFromWindow(WindowHandle window) {
    Point centre;
    {
        std::lock_guard lock(TheRuntime().mutex);
        const WindowData* w = FindWindow(window);
        if (w == nullptr)
            return PrimaryMonitor();
        const Point origin = ScreenOrigin(*w);
        centre = {origin.x + w->bounds.Width() / 2, origin.y + w->bounds.Height() / 2};
    }
    return MonitorFromPoint(centre);
}

int GetPixelsPerInch() {
    return PrimaryMonitor().pixelsPerInch;
}

int GetDisplayRefreshHz() {
    std::lock_guard lock(TheRuntime().mutex);
    return TheBackend().DisplayModeRefreshHz();
}

bool GetCompositorRate(std::uint32_t& num, std::uint32_t& den) {
    std::lock_guard lock(TheRuntime().mutex);
    return TheBackend().CompositorRate(num, den);
}

} // namespace varnel::platform
