#pragma once

#include "controls/CustomQuickBtn.h"
#include "framework/Events.h"

#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

// A push or toggle button.
class TQuickBtn : public TCustomQuickBtn {
public:
    using TGetTextEvent =
        std::function<void(TComponent& sender, std::int32_t thisValue, std::u16string& thisText)>;

    explicit TQuickBtn(TComponent* owner = nullptr);

    // Also asks OnGetText for the caption of the new value.
    void SetDown(bool down) override;

    // Called after the button's own painting.
    TNotifyEvent OnPaint;
    // Asked for the caption whenever the value changes.
    TGetTextEvent OnGetText;

protected:
    void PaintExtras() override;
};

} // namespace varnel
