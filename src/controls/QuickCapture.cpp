/*
 * Keeps one process-wide capture owner beside the framework's own capture control.
 */
#include "controls/QuickCapture.h"

#include "framework/Control.h"

namespace varnel {

namespace {
TControl* captureOwner = nullptr;
}

TControl* QuickCaptureOwner() {
    return captureOwner;
}

void CaptureMouseFor(TControl& control) {
    if (TControl::CaptureControl() != &control)
        TControl::SetCaptureControl(&control);
    captureOwner = &control;
}

void ReleaseMouseFor(TControl& control) {
    if (captureOwner != &control)
        return;
    // The record is cleared first; the framework's capture is released only if this control still
    // holds it, not another that took over.
    captureOwner = nullptr;
    if (TControl::CaptureControl() == &control)
        TControl::SetCaptureControl(nullptr);
}

void ForgetCaptureOwner(const TControl& control) {
    if (captureOwner == &control)
        captureOwner = nullptr;
}

} // namespace varnel
