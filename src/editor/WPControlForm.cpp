/*
 * Adds the no-flicker and composition-root flags to the panel's existing ones.
 */
#include "editor/WPControlForm.h"

namespace varnel {

TWPControlForm::TWPControlForm(TComponent* owner) : TWPControl(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::CompositionRoot);
}

} // namespace varnel
