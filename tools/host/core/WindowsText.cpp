/*
 * Converts between UTF-8 and UTF-16 by calling Win32 twice, first to measure and then to fill, and
 * uses that to return system error messages as UTF-8.
 */
#include "WindowsText.h"

#include "WindowsApi.h"

namespace varnel::host {

std::wstring WideFromUtf8(std::string_view text) {
    const int size = static_cast<int>(text.size());
    // The length is passed explicitly, so the text needs no terminator and n counts none. Empty
    // text gives 0 and so an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast. On failure
    // text stays null, and code 5 would read "error 5".
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text != nullptr ? Utf8FromWide(text) : "error " + std::to_string(code);
    // LocalFree accepts null, so the failure path needs no check.
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

} // namespace varnel::host
