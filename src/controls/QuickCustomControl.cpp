/*
 * Fades a control in or out of its disabled look by stepping its paint alpha from a frame
 * callback.
 */
#include "controls/QuickCustomControl.h"

#include "support/AnimationTimer.h"

namespace varnel {

// The frame callbacks hold a raw pointer to this control, so they must go before it does.
TQuickCustomControl::~TQuickCustomControl() {
    support::UnregisterFrameCallbacksOf(this);
}

void TQuickCustomControl::StartDisabledFade(bool towardsDisabled) {
    if (!fade_.Start(towardsDisabled))
        return;
    // Without a frame callback the fade is run to its end at once, leaving the final alpha.
    if (!support::RegisterFrameCallback({&TQuickCustomControl::FadeFrame, this}, false)) {
        while (fade_.Step(0.0)) {
        }
        SetPaintAlpha(fade_.PaintAlpha());
    }
}

void TQuickCustomControl::FadeFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    static_cast<TQuickCustomControl*>(object)->FadeStep();
}

void TQuickCustomControl::FadeStep() {
    const bool running = fade_.Step(support::DecayFactor(fade_.DurationMs()));
    SetPaintAlpha(fade_.PaintAlpha());
    if (!running)
        support::UnregisterFrameCallback({&TQuickCustomControl::FadeFrame, this});
}

} // namespace varnel
