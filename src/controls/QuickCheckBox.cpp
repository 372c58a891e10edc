/*
 * Sets up a quick button as a check box through its style defaults alone.
 */
#include "controls/QuickCheckBox.h"

namespace varnel {

TQuickCheckBox::TQuickCheckBox(TComponent* owner) : TCustomQuickBtn(owner) {
    SetStyle(TBtnFrameStyle::FS_Plain);
    SetTextAlign(TTextAlign::ttaBitmapRight);
    SetSpacing(4);
    SetPopupAlign(TPopupAlign::Popup_Normal);
}

} // namespace varnel
