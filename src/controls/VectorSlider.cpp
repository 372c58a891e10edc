#include "controls/VectorSlider.h"

namespace varnel {

// FIXME: also NoFlicker, bitmap-only and Transparent once the control base has its quick flags.
TVectorSlider::TVectorSlider(TComponent* owner) : TBaseVectorWheel(owner) {
    SetVectorOptions({TVectorWheelOption::vwSnapRuler, TVectorWheelOption::vwSnapHandle,
                      TVectorWheelOption::vwFillRail});
    SetFXWhen(TFXWhen::FX_OnDemand);
}

} // namespace varnel
