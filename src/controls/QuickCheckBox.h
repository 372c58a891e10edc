#pragma once

#include "controls/CustomQuickBtn.h"

namespace varnel {

// A check box: Checked is the button's Down.
class TQuickCheckBox : public TCustomQuickBtn {
public:
    explicit TQuickCheckBox(TComponent* owner = nullptr);

    bool Checked() const { return Down(); }
    void SetChecked(bool checked) { SetDown(checked); }
};

} // namespace varnel
