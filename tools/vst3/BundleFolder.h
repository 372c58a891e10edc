#pragma once

#include <string>

namespace varnel::vst3 {

// The folder of the bundle's binary (Contents/x86_64-linux or Contents/x86_64-win), where the
// module sits beside it; UTF-8.
std::string BundleFolder();

} // namespace varnel::vst3
