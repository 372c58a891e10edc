/*
 * Keeps an integer value within two bounds. Writes through SetValue are silent and, while loading,
 * stored raw until Loaded clamps them; ResetToDefault goes through the same ChangeValue, but with
 * notification.
 */
#include "controls/CustomSelector.h"

namespace varnel {

void TCustomSelector::SetRangeBound(int index, std::int32_t bound) {
    if (index == 0)
        min_ = bound;
    else
        max_ = bound;
}

void TCustomSelector::SetValue(std::int32_t v) {
    if (Loading()) {
        value_ = v;
        return;
    }
    ChangeValue(v, false);
}

void TCustomSelector::Loaded() {
    TQuickGraphicControl::Loaded();
    // Loading fires no handlers, so the value is only brought into the final range.
    if (value_ < min_)
        value_ = min_;
    if (value_ > max_)
        value_ = max_;
}

void TCustomSelector::ChangeValue(std::int32_t v, bool notify) {
    if (v < min_)
        v = min_;
    // Tested last, so if Min is above Max the result is Max.
    if (v > max_)
        v = max_;
    if (v == value_)
        return;
    value_ = v;
    if (notify && OnChange)
        OnChange(*this);
}

void TCustomSelector::ResetToDefault() {
    if (defaultValue_ == kNoDefault)
        return;
    ChangeValue(defaultValue_, true);
    if (OnRelease)
        OnRelease(*this);
}

} // namespace varnel
