#pragma once

#include <string>
#include <vector>

namespace varnel {

struct InstalledFont {
    std::string path;
    std::vector<std::string> families; // a font file may name itself in several languages
    std::string style;                 // "Regular", "Bold Italic", ...
};

// The font files of this system, as its font lookup lists them, in order of preference.
std::vector<InstalledFont> ListInstalledFonts();

} // namespace varnel
