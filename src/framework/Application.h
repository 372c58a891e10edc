#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

class TControl;

// The module's one application object: its window handle, the current hint, and the idle,
// hint and main-form events that the plug-in framework hooks.
class TApplication {
public:
    using Event = std::function<void(TApplication& sender)>;
    using HandleQuery = std::function<std::intptr_t(TApplication& sender)>;

    // The module-wide instance.
    static TApplication& Instance();

    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Raises OnHint only when the text differs from the current one.
    void SetHint(const std::u16string& text);
    const std::u16string& Hint() const { return hint_; }

    void SetHintControl(TControl* control) { hintControl_ = control; }
    TControl* HintControl() const { return hintControl_; }

    // Forgets a control that is going away, so the hint never refers to a freed control.
    void ControlDestroyed(const TControl* control);

    // Asks OnGetMainFormHandle; 0 when unassigned.
    std::intptr_t MainFormHandle();

    // Called by the message loop each time it runs out of messages.
    void Idle();

    Event OnHint;
    Event OnIdle;
    HandleQuery OnGetMainFormHandle;

private:
    std::u16string hint_;
    TControl* hintControl_ = nullptr;
};

} // namespace varnel
