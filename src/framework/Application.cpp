#include "framework/Application.h"

namespace varnel {

TApplication& TApplication::Instance() {
    static TApplication application;
    return application;
}

void TApplication::SetHint(const std::u16string& text) {
    if (text == hint_)
        return;
    hint_ = text;
    if (OnHint)
        OnHint(*this);
}

void TApplication::ControlDestroyed(const TControl* control) {
    if (hintControl_ == control)
        hintControl_ = nullptr;
}

std::intptr_t TApplication::MainFormHandle() {
    return OnGetMainFormHandle ? OnGetMainFormHandle(*this) : 0;
}

void TApplication::Idle() {
    if (OnIdle)
        OnIdle(*this);
}

} // namespace varnel
