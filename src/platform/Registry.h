#pragma once

#include "platform/Export.h"

#include <string>
#include <utility>
#include <vector>

namespace varnel::platform {

// The values of a key under HKEY_CURRENT_USER, as name and text: a DWORD or QWORD in decimal,
// a string as it is (UTF-8); other kinds are left out. Empty when the key is missing. Only the
// Win32 backend has a registry.
VARNEL_PLATFORM_API std::vector<std::pair<std::string, std::string>>
ReadUserRegistryValues(const std::string& key);

} // namespace varnel::platform
