#pragma once

#include "ProductInfo.h"

#include <cstdint>
#include <string>

// The bundle's identity and port order, shared by the adapter and the .ttl generator so that the
// description and the code that reads the ports cannot disagree.
namespace varnel::lv2 {

inline constexpr const char* kPluginUri = host::product::kLv2PluginUri;
inline constexpr const char* kUiUri = host::product::kLv2UiUri;
// The module's 52-byte state, stored as one portable chunk.
inline constexpr const char* kStateKeyUri = host::product::kLv2StateKeyUri;

inline constexpr std::uint32_t kInLeftPort = 0;
inline constexpr std::uint32_t kInRightPort = 1;
inline constexpr std::uint32_t kOutLeftPort = 2;
inline constexpr std::uint32_t kOutRightPort = 3;
// Parameter i of the module is port kFirstParameterPort + i; the bypass port follows the last.
inline constexpr std::uint32_t kFirstParameterPort = 4;

constexpr std::uint32_t EnabledPort(std::int32_t parameterCount) {
    return kFirstParameterPort + static_cast<std::uint32_t>(parameterCount);
}

// A port symbol made from a parameter name: "Filter On/Off" -> "filter_on_off".
std::string PortSymbol(const std::string& name);

} // namespace varnel::lv2
