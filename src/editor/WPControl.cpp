#include "editor/WPControl.h"

namespace varnel {

TWPControl::TWPControl(TComponent* owner) : TExtraQuickCustomControl(owner) {
    SetControlStyle(ControlStyle() | cs::AcceptsControls);
    SetShowHint(true);
}

} // namespace varnel
