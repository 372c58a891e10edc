/*
 * Starts forms hidden and fires OnCreate from AfterConstruction, because a constructor's virtual
 * call would miss a derived DoCreate.
 */
#include "framework/Form.h"

namespace varnel {

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
    SetControlStyle(ControlStyle() | cs::AcceptsControls);
}

void TForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    DoCreate();
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(*this);
}

} // namespace varnel
