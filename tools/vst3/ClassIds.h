#pragma once

#include "Travesty.h"

namespace varnel::vst3 {

// The effect's class: one object is its component and its edit controller. Never change it:
// hosts find the plug-in in saved sessions by it.
static constexpr const v3_tuid kEffectClassId =
    V3_ID(0x41C5109B, 0x81D94FCC, 0xB95C019B, 0xBB6E08EC);

} // namespace varnel::vst3
