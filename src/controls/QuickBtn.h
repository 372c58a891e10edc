#pragma once

#include "controls/CustomQuickBtn.h"
#include "framework/Events.h"

#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

// A push or toggle button.
// FIXME: OnPaint and OnGetText are not called yet (the buttons issue).
class TQuickBtn : public TCustomQuickBtn {
public:
    using TGetTextEvent =
        std::function<void(TComponent& sender, std::int32_t thisValue, std::u16string& thisText)>;

    explicit TQuickBtn(TComponent* owner = nullptr);

    // Called after the button's own painting.
    TNotifyEvent OnPaint;
    // Asked for the caption whenever the value changes.
    TGetTextEvent OnGetText;
};

} // namespace varnel
