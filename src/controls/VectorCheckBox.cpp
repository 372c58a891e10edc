#include "controls/VectorCheckBox.h"

namespace varnel {

TVectorCheckBox::TVectorCheckBox(TComponent* owner) : TQuickCheckBox(owner) {
    SetTransparent(true);
    SetStyle(TBtnFrameStyle::FS_VectorTransparent);
    SetExtraColor(clNone);
    SetOptions(Options().With(TTransBtnOption::tbTransparent));
}

} // namespace varnel
