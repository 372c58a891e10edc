/*
 * Translates the platform's key and button mask into the framework's shift-state bits, from a
 * given mask or the current modifiers.
 */
#include "framework/ShiftState.h"

#include "platform/Input.h"
#include "platform/Messages.h"

namespace varnel {

// Bits without a test here are dropped; Shift, Ctrl and the left button together give 1 | 4 | 8 =
// 13.
TShiftState ShiftFromKeys(std::uint32_t keys) {
    TShiftState shift = 0;
    if (keys & platform::MK_SHIFT)
        shift |= ss::Shift;
    if (keys & platform::MK_CONTROL)
        shift |= ss::Ctrl;
    if (keys & platform::MK_ALT)
        shift |= ss::Alt;
    if (keys & platform::MK_LBUTTON)
        shift |= ss::Left;
    if (keys & platform::MK_RBUTTON)
        shift |= ss::Right;
    if (keys & platform::MK_MBUTTON)
        shift |= ss::Middle;
    return shift;
}

TShiftState CurrentKeyShift() {
    // The mask keeps button bits out, so the result holds modifiers only.
    return ShiftFromKeys(platform::CurrentModifiers() &
                         (platform::MK_SHIFT | platform::MK_CONTROL | platform::MK_ALT));
}

} // namespace varnel
