#include "PortLayout.h"

#include <cctype>

namespace varnel::lv2 {

std::string PortSymbol(const std::string& name) {
    std::string symbol;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            symbol.push_back(static_cast<char>(std::tolower(u)));
        else if (!symbol.empty() && symbol.back() != '_')
            symbol.push_back('_');
    }
    while (!symbol.empty() && symbol.back() == '_')
        symbol.pop_back();
    // A symbol may not start with a digit or be empty.
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol.front())))
        symbol.insert(0, "p_");
    return symbol;
}

} // namespace varnel::lv2
