#include "editor/WPControlForm.h"

namespace varnel {

// FIXME: also the composition-root quick flag once the control base lands.
TWPControlForm::TWPControlForm(TComponent* owner) : TWPControl(owner) {
    SetNoFlicker(true);
}

} // namespace varnel
