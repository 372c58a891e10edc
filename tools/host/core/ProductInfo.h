#pragma once

#include <array>
#include <cstdint>

// Who makes the plug-in and what it is called in each standard: every adapter's vendor, version,
// description and identifiers come from here, so that hosts see one product whatever they load.
namespace varnel::host::product {

inline constexpr const char* kVendor = "Varnel";
inline constexpr const char* kName = "Quillon";
inline constexpr const char* kFullName = "Varnel Quillon";
inline constexpr const char* kDescription =
    "A stereo effect: a multimode state-variable filter, a squarize quantizer and a puncher "
    "gate, with a dry/wet mix.";
inline constexpr const char* kWebPage = "https://varnel.example/quillon";
// Not a published licence: the product's own terms, at the address hosts link to.
inline constexpr const char* kLicenceUri = "https://varnel.example/quillon/licence";
inline constexpr const char* kMaintainerName = "Varnel";
inline constexpr const char* kMaintainerMail = "mailto:quillon@varnel.example";

// The build's version, set by CMake from the project's.
inline constexpr const char* kVersion = VARNEL_VERSION;
inline constexpr int kVersionMajor = VARNEL_VERSION_MAJOR;
inline constexpr int kVersionMinor = VARNEL_VERSION_MINOR;
inline constexpr int kVersionPatch = VARNEL_VERSION_PATCH;

// LV2: the plug-in, its X11 user interface, and the key of its state chunk.
inline constexpr const char* kLv2PluginUri = "urn:varnel:quillon";
inline constexpr const char* kLv2UiUri = "urn:varnel:quillon#ui";
inline constexpr const char* kLv2StateKeyUri = "urn:varnel:quillon#state";

// CLAP's reverse-domain id.
inline constexpr const char* kClapId = "com.varnel.quillon";

// VST3's class ids of the processor and the controller, as the 16 bytes of a UUID.
using ClassId = std::array<std::uint8_t, 16>;
inline constexpr ClassId kVst3ProcessorId = {0x57, 0x0b, 0x9d, 0x21, 0x2f, 0xb0, 0x4c, 0xd9,
                                             0x82, 0x1e, 0x16, 0xc6, 0xd7, 0xc0, 0xfd, 0xdd};
inline constexpr ClassId kVst3ControllerId = {0xa3, 0x8a, 0xcf, 0x07, 0xc6, 0xbf, 0x4d, 0xb5,
                                              0x86, 0x84, 0xd6, 0x8f, 0x74, 0x47, 0x81, 0xc7};

} // namespace varnel::host::product
