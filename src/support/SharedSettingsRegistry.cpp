#include "support/SharedSettings.h"

#include "platform/Registry.h"

namespace varnel::support {

// The registry's values go through the file format's parser, so that both take the same names
// and reject the same values.
SharedSettings LoadUserSharedSettings() {
    constexpr const char* key = "Software\\Korvane\\Shared\\General";
    std::string text;
    for (const auto& [name, value] : platform::ReadUserRegistryValues(key))
        text += name + "=" + value + "\n";
    return ParseSharedSettings(text, std::string("HKEY_CURRENT_USER\\") + key);
}

} // namespace varnel::support
