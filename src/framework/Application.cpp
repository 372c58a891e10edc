/*
 * Holds the module's hint text and two references to controls it does not own: the hint control
 * and the one under the mouse. Both change through Track, which asks for a notice when the control
 * is freed, and Notification then clears them.
 */
#include "framework/Application.h"

#include "framework/Control.h"
#include "framework/WinControl.h"
#include "platform/Cursor.h"
#include "platform/Input.h"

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

// The slot changes before the test, so old is compared with what both references hold now. If both
// held A and the hint moves to B, A stays registered for the mouse reference.
void TApplication::Track(TControl*& slot, TControl* control) {
    // One free notification serves both references; drop it only when neither needs it.
    TControl* old = slot;
    slot = control;
    if (old && old != hintControl_ && old != mouseControl_)
        old->RemoveFreeNotification(*this);
    if (control)
        control->FreeNotification(*this);
}

void TApplication::SetHintControl(TControl* control) {
    if (control != hintControl_)
        Track(hintControl_, control);
}

void TApplication::SetMouseControl(TControl* control) {
    if (control == mouseControl_)
        return;
    TControl* old = mouseControl_;
    Track(mouseControl_, control);
    if (old) {
        TMessage leave{CM_MOUSELEAVE};
        old->WndProc(leave);
    }
    // The leave handler may have changed the mouse control or freed the new one, which clears
    // mouseControl_. Comparing again avoids calling a control that is no longer current.
    if (control && control == mouseControl_) {
        TMessage enter{CM_MOUSEENTER};
        control->WndProc(enter);
    }
    if (mouseControl_) {
        // The window shows the cursor of the control under the mouse, or of the nearest
        // parent that sets one.
        int shape = platform::cursor::Default;
        for (const TControl* c = mouseControl_; c && shape == platform::cursor::Default;
             c = c->Parent())
            shape = c->Cursor();
        if (const platform::WindowHandle window = mouseControl_->InputWindow())
            platform::SetWindowCursor(window, shape);
    }
}

void TApplication::TrackHintUnderCursor() {
    if (platform::IsMouseCaptured())
        return;
    TControl* control = FindDragTarget(platform::GetCursorPos(), {.disabled = true});
    if (!control)
        return;
    // The control is set first, so an OnHint handler already finds the matching HintControl. With
    // no control under the cursor, the last hint stays.
    SetHintControl(control);
    SetHint(control->Hint());
}

void TApplication::Notification(TComponent& component, Operation operation) {
    TComponent::Notification(component, operation);
    if (operation != Operation::Remove)
        return;
    if (&component == hintControl_)
        hintControl_ = nullptr;
    if (&component == mouseControl_)
        mouseControl_ = nullptr;
}

std::intptr_t TApplication::MainFormHandle() {
    return OnGetMainFormHandle ? OnGetMainFormHandle(*this) : 0;
}

void TApplication::Idle() {
    if (OnIdle)
        OnIdle(*this);
}

} // namespace varnel
