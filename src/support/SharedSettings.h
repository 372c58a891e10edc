#pragma once

#include <map>
#include <string>

namespace varnel::support {

// The user-interface settings shared by every program of the maker, kept as Name=Value lines in
// $XDG_CONFIG_HOME/Korvane/Shared/General.ini (~/.config when unset), and in the registry on
// Windows.
struct SharedSettings {
    int inputDeviceType = 0;
    int fancyAnimations = 2;
    int smoothingFactor = 128;
    int menuTransparency = 0;
    bool highVisibility = false;
    int mainPpi = 0;
    int popupsPpi = 0;
    int toolbarsPpi = 0;
    int cursorsPpi = 0;
    int roundedPpi = 0;
    int truePpi = 0;
    int ppiFlags = 1;
};

// The file's path as the environment gives it; empty when neither XDG_CONFIG_HOME nor HOME is
// set.
std::string SharedSettingsPath();

// Reads a settings file. A missing file gives the defaults silently; a line that is not
// Name=Value, or a value that is not a whole number, keeps that setting's default and prints a
// warning on stderr. Names are matched without regard to case; unknown names are ignored.
SharedSettings LoadSharedSettings(const std::string& path);
// Parses the text of a settings file; `source` names it in warnings.
SharedSettings ParseSharedSettings(const std::string& text, const std::string& source);

// The user's settings where this system keeps them: the file at SharedSettingsPath() on Linux,
// the values of the registry key HKEY_CURRENT_USER\Software\Korvane\Shared\General on
// Windows (numbers as DWORD or as text), read now.
SharedSettings LoadUserSharedSettings();

// The module's copy, read by LoadUserSharedSettings on first use and kept from then on.
const SharedSettings& TheSharedSettings();

} // namespace varnel::support
