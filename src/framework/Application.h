#pragma once

#include "framework/Component.h"
#include "framework/Events.h"

#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

class TControl;

// The module's one application object: the current hint, the control under the mouse, and
// the idle, hint and main-form events that the plug-in framework hooks.
class TApplication : public TComponent {
public:
    using HandleQuery = std::function<std::intptr_t(TApplication& sender)>;

    // The module-wide instance.
    static TApplication& Instance();

    TApplication() = default;

    // Raises OnHint only when the text differs from the current one.
    void SetHint(const std::u16string& text);
    const std::u16string& Hint() const { return hint_; }

    void SetHintControl(TControl* control);
    TControl* HintControl() const { return hintControl_; }

    // The control the mouse is over, as the windows' mouse routing last saw it. A change
    // tells the old control that the mouse left and the new one that it entered, and shows
    // the new one's cursor.
    TControl* MouseControl() const { return mouseControl_; }
    void SetMouseControl(TControl* control);

    // Hint tracking, once per animation frame while it is wanted: unless a drag holds the
    // mouse, the control under the cursor (disabled ones too) becomes the hint control and
    // its hint the hint text.
    void TrackHintUnderCursor();

    // Asks OnGetMainFormHandle; 0 when unassigned.
    std::intptr_t MainFormHandle();

    // Called by the message loop each time it runs out of messages.
    void Idle();

    TNotifyEvent OnHint;
    TNotifyEvent OnIdle;
    HandleQuery OnGetMainFormHandle;

protected:
    void Notification(TComponent& component, Operation operation) override;

private:
    void Track(TControl*& slot, TControl* control);

    std::u16string hint_;
    TControl* hintControl_ = nullptr;
    TControl* mouseControl_ = nullptr;
};

} // namespace varnel
