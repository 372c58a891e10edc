#include "controls/QuickLabel.h"

namespace varnel {

TQuickLabel::TQuickLabel(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 64, 16);
}

void TQuickLabel::SetOptions(TQuickLabelOptions options) {
    options_ = options;
    if (options_.Contains(TQuickLabelOption::loHCenter))
        alignment_ = TAlignment::taCenter;
}

} // namespace varnel
