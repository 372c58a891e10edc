/*
 * Finds, reads and parses the settings text and keeps the module's one copy. LoadSharedSettings
 * passes the file's text to ParseSharedSettings, which starts from the defaults and overwrites a
 * field for each line whose name is in Fields and whose value is good. Lines that are malformed
 * are warned about and skipped, so parsing goes on to the end. TheSharedSettings loads once, and
 * later edits of the file go unseen.
 */
#include "support/SharedSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace varnel::support {

namespace {

std::string Trim(const std::string& s) {
    // The carriage return is in the set because std::getline leaves it on lines that end in CR LF.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char since std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One of the two member pointers is set in each entry, and the parser stores through whichever
// that is.
struct Field {
    const char* name;
    int SharedSettings::*intField;
    bool SharedSettings::*boolField;
};

// Names are in lower case because the parser lowers the line's name before comparing.
const Field Fields[] = {
    {"input device type", &SharedSettings::inputDeviceType, nullptr},
    {"fancy animations", &SharedSettings::fancyAnimations, nullptr},
    {"smoothing factor", &SharedSettings::smoothingFactor, nullptr},
    {"menu transparency", &SharedSettings::menuTransparency, nullptr},
    {"high visibility", nullptr, &SharedSettings::highVisibility},
    {"main ppi", &SharedSettings::mainPpi, nullptr},
    {"popups ppi", &SharedSettings::popupsPpi, nullptr},
    {"toolbars ppi", &SharedSettings::toolbarsPpi, nullptr},
    {"cursors ppi", &SharedSettings::cursorsPpi, nullptr},
    {"rounded ppi", &SharedSettings::roundedPpi, nullptr},
    {"true ppi", &SharedSettings::truePpi, nullptr},
    {"ppi flags", &SharedSettings::ppiFlags, nullptr},
};

void Warn(const std::string& source, int line, const std::string& what) {
    std::fprintf(stderr, "varnel: %s:%d: %s; keeping the default\n", source.c_str(), line,
                 what.c_str());
}

} // namespace

std::string SharedSettingsPath() {
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/Korvane/Shared/General.ini";
}

SharedSettings ParseSharedSettings(const std::string& text, const std::string& source) {
    SharedSettings settings;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        // Blank lines, comments and a section header are part of the format, not errors.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            Warn(source, lineNo, "'" + line + "' is not Name=Value");
            continue;
        }
        const std::string name = Lower(Trim(line.substr(0, eq)));
        const std::string value = Trim(line.substr(eq + 1));
        const auto field = std::find_if(std::begin(Fields), std::end(Fields),
                                        [&](const Field& f) { return name == f.name; });
        if (field == std::end(Fields))
            continue;
        long long number = 0;
        const char* end = value.data() + value.size();
        // "144px" stops from_chars at the p, so ptr is not end and the value is refused. The wide
        // type lets a number beyond 32 bits be caught by the range check below.
        const auto [ptr, ec] = std::from_chars(value.data(), end, number);
        if (value.empty() || ec != std::errc() || ptr != end || number < INT32_MIN ||
            number > INT32_MAX) {
            Warn(source, lineNo, "'" + value + "' is not a whole number for " + field->name);
            continue;
        }
        // When a name occurs twice the last good value wins; a bad one leaves the earlier value in
        // place.
        if (field->intField != nullptr)
            settings.*(field->intField) = static_cast<int>(number);
        else
            settings.*(field->boolField) = number != 0;
    }
    return settings;
}

SharedSettings LoadSharedSettings(const std::string& path) {
    std::ifstream file;
    if (!path.empty())
        file.open(path);
    if (!file) {
        // Most users never write the file, so its absence is no news; one that is there but
        // cannot be read is.
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error))
            std::fprintf(stderr,
                         "varnel: cannot read the shared settings at '%s'; using the defaults\n",
                         path.c_str());
        return {};
    }
    std::ostringstream text;
    // An empty path leaves the stream unopened but not failed, so it gets here too; it yields no
    // text, and the parser then returns the defaults.
    text << file.rdbuf();
    return ParseSharedSettings(text.str(), path);
}

const SharedSettings& TheSharedSettings() {
    static const SharedSettings settings = LoadUserSharedSettings();
    return settings;
}

} // namespace varnel::support
