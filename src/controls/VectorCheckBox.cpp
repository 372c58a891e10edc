#include "controls/VectorCheckBox.h"

namespace varnel {

// FIXME: also Transparent once the control base has its quick flags.
TVectorCheckBox::TVectorCheckBox(TComponent* owner) : TQuickCheckBox(owner) {
    SetStyle(TBtnFrameStyle::FS_VectorTransparent);
    SetExtraColor(clNone);
    SetOptions(Options().With(TTransBtnOption::tbTransparent));
}

} // namespace varnel
