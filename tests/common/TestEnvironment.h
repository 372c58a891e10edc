#pragma once

#include <cstdlib>
#include <string>

namespace varnel::test {

// setenv and unsetenv, which the Windows C runtime spells differently (there an empty value
// removes the variable).
inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

} // namespace varnel::test
