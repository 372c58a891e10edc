/*
 * Finds a parameter from what a user typed, either its index or its name. Names from the module
 * pass through PlainName first, so the user never types the markup.
 */
#include "ParameterNames.h"

#include "PluginInstance.h"

#include <cctype>
#include <charconv>

namespace varnel::host {

std::string PlainName(std::string_view name) {
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Drops the caret and the character after it; a caret at the very end has no partner and
        // stays.
        if (name[i] == '^' && i + 1 < name.size()) {
            ++i;
            continue;
        }
        plain.push_back(name[i]);
    }
    return plain;
}

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::optional<int> FindParameter(const PluginInstance& plug, std::string_view nameOrIndex) {
    const int count = plug.Info().NumParams;
    int index = -1;
    const auto* end = nameOrIndex.data() + nameOrIndex.size();
    const auto parsed = std::from_chars(nameOrIndex.data(), end, index);
    // Text that is wholly a number is only ever an index, so "99" with 12 parameters finds
    // nothing. "2x" is not wholly a number and is compared as a name, where the first match wins.
    if (parsed.ec == std::errc() && parsed.ptr == end)
        return index >= 0 && index < count ? std::optional<int>(index) : std::nullopt;
    for (int i = 0; i < count; ++i) {
        if (EqualIgnoringCase(PlainName(plug.Name(i)), nameOrIndex))
            return i;
    }
    return std::nullopt;
}

} // namespace varnel::host
