#pragma once
// Windows only: UTF-8, the host's text everywhere, to and from the UTF-16 of the system's
// wide-character calls, and the system's error messages in UTF-8.

#include <string>
#include <string_view>

namespace varnel::host {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// FormatMessage's text for a GetLastError() code, without its line break.
std::string SystemErrorText(unsigned long code);

} // namespace varnel::host
