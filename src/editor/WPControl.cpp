#include "editor/WPControl.h"

namespace varnel {

TWPControl::TWPControl(TComponent* owner) : TWinControl(owner) {
    SetControlStyle(ControlStyle() | cs::AcceptsControls);
    SetShowHint(true);
}

} // namespace varnel
