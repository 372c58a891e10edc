/*
 * Turns a display's pixel density into a drawing scale, a mouse scale and line widths. FromPpi
 * settles the density, quantises it and derives the other figures from the result.
 * MainDisplayMetrics does so once, for the primary monitor, and keeps the outcome, so later
 * changes of monitor or settings do not reach it.
 */
#include "support/DisplayMetrics.h"

#include "platform/Display.h"
#include "support/AnimationTimer.h"

#include <algorithm>
#include <cmath>

namespace varnel::support {

namespace {

// Just below one half, so that an exact half rounds down.
constexpr double BelowHalf = 0.49999997;

int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
} // ties to even

double QuantisedScale(int ppi) {
    const double raw = std::clamp(ppi, 96, 384) / 96.0;
    // 216 ppi is 2.25, or 4.5 steps of 0.5; the tie goes to the even 4, giving 2.0.
    const double step = raw < 2.0 ? 0.25 : 0.5;
    return std::nearbyint(raw / step) * step;
}

} // namespace

int TDispMetrics::Scaled(int x) const {
    return Rnd(x * scale - BelowHalf);
}

TDispMetrics TDispMetrics::FromPpi(int displayPpi, const SharedSettings& settings,
                                   int desktopHeight) {
    int ppi = displayPpi > 0 ? displayPpi : 96;
    if (settings.mainPpi >= 96) {
        ppi = settings.mainPpi;
        // An override must leave at least 512 design pixels of desktop height.
        if (desktopHeight > 0)
            ppi = std::min(ppi, desktopHeight * 96 / 512);
        // A desktop 480 pixels high would limit an override to 90, below scale 1.
        ppi = std::max(ppi, 96);
    }
    TDispMetrics m;
    m.scale = QuantisedScale(ppi);
    m.ppi = static_cast<int>(m.scale * 96);
    m.inputScale = ppi / 96.0;
    double e = 1.0;
    if (m.ppi != 96)
        e = (settings.ppiFlags & 1) != 0 ? m.scale : std::max(m.scale / 2, 1.0);
    m.lw = Rnd(e - BelowHalf);
    // At scale 1 this rounds to 0, hence the floor of 1.
    m.tw = std::max(Rnd(0.55 * e - BelowHalf), 1);
    return m;
}

const TDispMetrics& MainDisplayMetrics() {
    static const TDispMetrics metrics = [] {
        const SharedSettings& settings = TheSharedSettings();
        SetSmoothingLevel(settings.smoothingFactor);
        const platform::MonitorInfo primary = platform::PrimaryMonitor();
        return TDispMetrics::FromPpi(primary.pixelsPerInch, settings, primary.bounds.Height());
    }();
    return metrics;
}

} // namespace varnel::support
