/*
 * Sets up a form with its own canvas and routes mouse wheel messages to the control under the
 * pointer, falling back to the form's TControl handling when the result stays 0.
 */
#include "editor/CustomWPForm.h"

#include "graphics/DIB.h"
#include "platform/Input.h"

#include <memory>

namespace varnel {

TCustomWPForm::TCustomWPForm(TComponent* owner) : TForm(owner) {
    auto canvas = std::make_unique<TQuickControlCanvasEx>(*this);
    canvas->SetQuickFlags(qf::Solid | qf::NoFlicker | qf::CompositionRoot);
    SetCanvas(std::move(canvas));
}

TQuickControlCanvasEx& TCustomWPForm::QuickCanvas() const {
    // The cast holds only while the canvas is the one the constructor set.
    return static_cast<TQuickControlCanvasEx&>(Canvas());
}

int TCustomWPForm::MaxWidth() const {
    return QuickCanvas().DispMetrics().Scaled(kMaxWindowSize);
}

int TCustomWPForm::MaxHeight() const {
    return QuickCanvas().DispMetrics().Scaled(kMaxWindowSize);
}

void TCustomWPForm::Paint() {
    if (TDIB* target = Canvas().Target())
        target->FillRect(ClientRect(), ColorToPixel(Color()), kOpaqueAlpha);
}

void TCustomWPForm::WndProc(TMessage& message) {
    if (message.msg != platform::WM_MOUSEWHEEL && message.msg != platform::WM_MOUSEHWHEEL) {
        TForm::WndProc(message);
        return;
    }
    // Set before the early return, so a wheel message dropped during a mouse capture still reports
    // 1.
    message.result = 1;
    if (routingWheel_ || platform::IsMouseCaptured() || CaptureControl())
        return;
    // If a control hands the wheel back to this form, the check above ends the nested call instead
    // of routing it again.
    routingWheel_ = true;
    const Point client = ScreenToClient(platform::PointFromParam(message.lParam));
    TMessage local{message.msg, message.wParam, message.lParam, 0};
    if (TControl* under = ControlAtPos(client, {.winControls = true}); under && under != this)
        under->WndProc(local);
    if (local.result == 0)
        TControl::WndProc(local);
    routingWheel_ = false;
}

} // namespace varnel
