/*
 * Converts strings between UTF-8 and the interface's UTF-16 and fits them into fixed fields. Both
 * copiers clamp the length to leave room for the terminator, step back from a split character,
 * then copy and terminate. A field of size zero is left untouched.
 */
#include "Vst3Strings.h"

#include "framework/TextConversion.h"

#include <algorithm>

namespace varnel::vst3 {

void CopyUtf16(std::string_view utf8, std::int16_t* field, std::size_t size) {
    if (size == 0)
        return;
    const std::u16string text = Utf8ToUtf16(utf8);
    // A letter plus U+1F600 makes three units: with size 3 the length starts at 2, just after the
    // high surrogate, and drops to 1.
    std::size_t length = std::min(text.size(), size - 1);
    // Not between the two halves of a surrogate pair.
    if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 &&
        text[length - 1] < 0xDC00)
        --length;
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), field,
                   [](char16_t unit) { return static_cast<std::int16_t>(unit); });
    field[length] = 0;
}

// The limit bounds the scan when no terminator is found; null gives an empty string.
std::string Utf8FromUtf16(const std::int16_t* text, std::size_t limit) {
    if (!text)
        return {};
    std::u16string units;
    for (std::size_t i = 0; i < limit && text[i] != 0; ++i)
        units.push_back(static_cast<char16_t>(text[i]));
    return Utf16ToUtf8(units);
}

void CopyUtf8(std::string_view utf8, char* field, std::size_t size) {
    if (size == 0)
        return;
    // For "aé", three bytes, size 3 starts at 2, inside the é, and drops to 1.
    std::size_t length = std::min(utf8.size(), size - 1);
    // Not in the middle of a character.
    while (length > 0 && length < utf8.size() &&
           (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length;
    std::copy_n(utf8.data(), length, field);
    field[length] = '\0';
}

} // namespace varnel::vst3
