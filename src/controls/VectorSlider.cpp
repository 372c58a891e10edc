#include "controls/VectorSlider.h"

namespace varnel {

TVectorSlider::TVectorSlider(TComponent* owner) : TBaseVectorWheel(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::BitmapOnly | qf::Transparent);
    SetVectorOptions({TVectorWheelOption::vwSnapRuler, TVectorWheelOption::vwSnapHandle,
                      TVectorWheelOption::vwFillRail});
    SetFXWhen(TFXWhen::FX_OnDemand);
}

} // namespace varnel
