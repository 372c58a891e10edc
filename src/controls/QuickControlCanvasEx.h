#pragma once

#include "controls/QuickFlags.h"
#include "controls/QuickPaintList.h"
#include "framework/ControlCanvas.h"
#include "support/DisplayMetrics.h"

#include <memory>

namespace varnel {

// The canvas of every toolkit control: the target bitmap while painting (see TControlCanvas),
// a copy of the control's quick flags, the display metrics it is drawn for and, for a
// composing window, its paint list.
class TQuickControlCanvasEx : public TControlCanvas {
public:
    explicit TQuickControlCanvasEx(TControl& control);

    // The toolkit canvas of a control; nullptr for a control of the plain framework.
    static TQuickControlCanvasEx* Of(const TControl& control);

    TQuickFlags QuickFlags() const { return flags_; }
    void SetQuickFlags(TQuickFlags flags) { flags_ = flags; }

    // Created on first use.
    TQuickPaintList& PaintList();
    bool HasPaintList() const { return paintList_ != nullptr; }

    const support::TDispMetrics& DispMetrics() const { return *metrics_; }
    // The metrics must outlive the canvas (the process-wide main metrics, or a window's).
    void SetDispMetrics(const support::TDispMetrics& metrics) { metrics_ = &metrics; }

private:
    TQuickFlags flags_ = 0;
    std::unique_ptr<TQuickPaintList> paintList_;
    const support::TDispMetrics* metrics_;
};

} // namespace varnel
