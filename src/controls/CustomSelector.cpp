#include "controls/CustomSelector.h"

namespace varnel {

void TCustomSelector::SetRangeBound(int index, std::int32_t bound) {
    // Setting a bound never clamps the current value: a resource sets Value before Max.
    if (index == 0)
        min_ = bound;
    else
        max_ = bound;
}

void TCustomSelector::ChangeValue(std::int32_t v, bool notify) {
    if (v < min_)
        v = min_;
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
