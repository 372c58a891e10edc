#pragma once

#include "platform/Export.h"

#include <string>

namespace varnel::platform {

// The folder of the binary that holds the runtime (the module, or a program that links the
// runtime in), ending in '/'; UTF-8. Only the Win32 backend has it: there the runtime lives in
// the module, and files shipped beside the module are found through it.
VARNEL_PLATFORM_API std::string ThisModuleFolder();

} // namespace varnel::platform
