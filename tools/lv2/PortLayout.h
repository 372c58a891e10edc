#pragma once

#include <cstdint>

// The bundle's identity and port order, shared by the adapter and the .ttl generator so that the
// description and the code that reads the ports cannot disagree.
namespace varnel::lv2 {

inline constexpr const char* kPluginUri = "urn:varnel:quillon";
inline constexpr const char* kUiUri = "urn:varnel:quillon#ui";
// The module's 52-byte state, stored as one portable chunk.
inline constexpr const char* kStateKeyUri = "urn:varnel:quillon#state";

inline constexpr std::uint32_t kInLeftPort = 0;
inline constexpr std::uint32_t kInRightPort = 1;
inline constexpr std::uint32_t kOutLeftPort = 2;
inline constexpr std::uint32_t kOutRightPort = 3;
// Parameter i of the module is port kFirstParameterPort + i; the bypass port follows the last.
inline constexpr std::uint32_t kFirstParameterPort = 4;

constexpr std::uint32_t EnabledPort(std::int32_t parameterCount) {
    return kFirstParameterPort + static_cast<std::uint32_t>(parameterCount);
}

} // namespace varnel::lv2
