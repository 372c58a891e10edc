#include "controls/QuickControlCanvasEx.h"

#include "framework/Control.h"
#include "graphics/VectorContext.h"

#include <mutex>

namespace varnel {

namespace {

// The main metrics are set up once; new vector contexts take their flattening from the same
// display from then on.
const support::TDispMetrics& MainMetrics() {
    static std::once_flag once;
    const support::TDispMetrics& metrics = support::MainDisplayMetrics();
    std::call_once(once, [&] { TVectorContext::SetDefaultDensity(metrics.ppi * 3 / 2); });
    return metrics;
}

} // namespace

TQuickControlCanvasEx::TQuickControlCanvasEx(TControl& control)
    : TControlCanvas(control), metrics_(&MainMetrics()) {}

TQuickControlCanvasEx* TQuickControlCanvasEx::Of(const TControl& control) {
    return dynamic_cast<TQuickControlCanvasEx*>(&control.Canvas());
}

TQuickPaintList& TQuickControlCanvasEx::PaintList() {
    if (!paintList_)
        paintList_ = std::make_unique<TQuickPaintList>();
    return *paintList_;
}

} // namespace varnel
