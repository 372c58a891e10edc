/*
 * Strips each '^' together with the character after it, but keeps a '^' that ends the text.
 */
#include "ParameterNames.h"

namespace varnel::host {

std::string PlainName(std::string_view name) {
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '^' && i + 1 < name.size()) {
            ++i;
            continue;
        }
        plain.push_back(name[i]);
    }
    return plain;
}

} // namespace varnel::host
