#pragma once

#include "controls/ControlTypes.h"
#include "controls/CustomWheel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

// A value shown as text in a box, changed by dragging, the stepping arrows or the mouse wheel.
// FIXME: no painting, text refresh from the value, typed digits or stepping yet (the digit
// wheel issue); the caption stays as loaded.
class TVectorDigiWheel : public TCustomWheel {
public:
    // Asked for the text of a value; ThisText holds the decimal value on entry.
    using TGetTextEvent =
        std::function<void(TComponent& sender, std::int32_t thisValue, std::u16string& thisText)>;

    explicit TVectorDigiWheel(TComponent* owner = nullptr);

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption) { caption_ = std::move(caption); }
    TTextAlign TextAlign() const { return textAlign_; }
    void SetTextAlign(TTextAlign v) { textAlign_ = v; }

    TGetTextEvent OnGetText;

private:
    std::u16string caption_;
    TTextAlign textAlign_ = TTextAlign::ttaRight;
};

} // namespace varnel
