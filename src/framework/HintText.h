#pragma once

#include <string_view>

namespace varnel {

// A hint holds a short and a long form, "short|long": the long one is what the host's hint bar
// and its parameter names show. Without a "|" both are the whole text.
inline std::u16string_view LongHint(std::u16string_view hint) {
    const auto bar = hint.find(u'|');
    return bar == std::u16string_view::npos ? hint : hint.substr(bar + 1);
}

} // namespace varnel
