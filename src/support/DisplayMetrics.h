#pragma once

#include "support/SharedSettings.h"

namespace varnel::support {

// How big things are drawn on a display: a scale that is a multiple of 0.25 below 2 and of 0.5
// from 2 on, the unquantised scale that mouse deltas use, and the vector controls' line widths.
struct TDispMetrics {
    int ppi = 96;            // quantised: scale x 96
    double scale = 1.0;      // ppi / 96
    double inputScale = 1.0; // the display's own pixels per inch / 96
    int lw = 1;              // line width
    int tw = 1;              // thin line width

    // rnd(x * scale - 0.49999997): halves round down, so 1.5 px stays 1.
    int Scaled(int x) const;
    double Unscaled(double x) const { return x / scale; }

    // From a display's pixels per inch, the shared settings' "Main PPI" and "PPI flags", and the
    // desktop height (which limits "Main PPI").
    static TDispMetrics FromPpi(int displayPpi, const SharedSettings& settings, int desktopHeight);
};

// The module's main display metrics, set up on first use from the primary monitor. Setting them
// up reads the shared settings and applies "Smoothing factor" to the animation service.
const TDispMetrics& MainDisplayMetrics();

} // namespace varnel::support
