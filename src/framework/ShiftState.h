#pragma once

#include "framework/Events.h"

#include <cstdint>

namespace varnel {

// The modifier keys and mouse buttons of a message's MK_ flags.
TShiftState ShiftFromKeys(std::uint32_t keys);

// The modifier keys now down, without the buttons: what a key message reports.
TShiftState CurrentKeyShift();

} // namespace varnel
