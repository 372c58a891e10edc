#pragma once

#include <string>
#include <string_view>

namespace varnel::host {

// A parameter name without the host's hint-bar markup ("^b^aGain" -> "Gain").
std::string PlainName(std::string_view name);

} // namespace varnel::host
