#include "controls/QuickLabel.h"

namespace varnel {

TQuickLabel::TQuickLabel(TComponent* owner) : TQuickGraphicControl(owner) {
    SetBounds(0, 0, 64, 16);
}

void TQuickLabel::SetOptions(TQuickLabelOptions options) {
    options_ = options;
    SetTransparent(options_.Contains(TQuickLabelOption::loTransparent));
    SetSolid(!options_.Contains(TQuickLabelOption::loNoClicks));
    if (options_.Contains(TQuickLabelOption::loHCenter))
        alignment_ = TAlignment::taCenter;
}

} // namespace varnel
