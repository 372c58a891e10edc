#pragma once

#include "ProductInfo.h"

#include <array>
#include <cstdint>

namespace varnel::vst3 {

// A class id as the interface lays it out: the UUID's bytes in order on Linux; on Windows a
// GUID's, whose first three fields are little-endian.
constexpr host::product::ClassId InterfaceOrder(const host::product::ClassId& uuid) {
#ifdef _WIN32
    return {uuid[3], uuid[2], uuid[1],  uuid[0],  uuid[5],  uuid[4],  uuid[7],  uuid[6],
            uuid[8], uuid[9], uuid[10], uuid[11], uuid[12], uuid[13], uuid[14], uuid[15]};
#else
    return uuid;
#endif
}

// The effect's class: one object is its component and its edit controller, so the product's
// processor id names it. Hosts find the plug-in in saved sessions by it.
inline constexpr host::product::ClassId kEffectClassId =
    InterfaceOrder(host::product::kVst3ProcessorId);

} // namespace varnel::vst3
