#pragma once

#include <string>
#include <string_view>

namespace varnel {

// Text given to the host is UTF-8; text inside the plug-in is UTF-16. Ill-formed input becomes
// U+FFFD rather than being dropped or passed through.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace varnel
