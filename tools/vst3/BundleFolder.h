#pragma once

#include <string>

namespace varnel::vst3 {

// The folder of the bundle's binary (Contents/x86_64-linux or Contents/x86_64-win), where the
// module sits beside it; UTF-8.
std::string BundleFolder();

// The module's file in that folder.
#ifdef _WIN32
inline constexpr const char* kModuleFileName = "VarnelPlug_x64.dll";
#else
inline constexpr const char* kModuleFileName = "VarnelPlug_x64.so";
#endif

} // namespace varnel::vst3
