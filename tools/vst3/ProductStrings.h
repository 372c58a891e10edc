/*
 * Holds the product's identity as inline constants, so all including sources share one definition.
 */
#pragma once

namespace varnel::vst3 {

inline constexpr const char* kVendor = "Varnel";
inline constexpr const char* kProductName = "Quillon";
inline constexpr const char* kVersion = "0.1";
inline constexpr const char* kWebPage = "";
inline constexpr const char* kContact = "";

} // namespace varnel::vst3
