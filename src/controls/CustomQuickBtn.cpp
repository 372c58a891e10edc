#include "controls/CustomQuickBtn.h"

namespace varnel {

TCustomQuickBtn::TCustomQuickBtn(TComponent* owner) : TCustomSelector(owner) {
    SetMax(1);
    SetDefaultValue(0);
    SetBounds(0, 0, 32, 32);
    SetNoFlicker(true);
    // The button tells clicks apart itself.
    SetControlStyle(ControlStyle() & ~(cs::ClickEvents | cs::DoubleClicks));
}

void TCustomQuickBtn::SetDown(bool down) {
    down_ = down;
    value_ = down ? 1 : 0;
}

void TCustomQuickBtn::ChangeValue(std::int32_t v, bool notify) {
    const bool down = v > 0;
    if (down == down_)
        return;
    SetDown(down);
    if (notify)
        Click();
}

} // namespace varnel
