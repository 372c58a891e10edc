#include "Vst3Strings.h"

#include <algorithm>

namespace varnel::vst3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of UTF-8 text; a malformed sequence gives U+FFFD and moves one byte on.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead >= 0xF8 || at + static_cast<std::size_t>(more) > text.size())
        return kReplacement;
    char32_t point = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        point = (point << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(more);
    return point > 0x10FFFF || (point >= 0xD800 && point < 0xE000) ? kReplacement : point;
}

void AppendUtf8(char32_t point, std::string& out) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

} // namespace

void CopyUtf16(std::string_view utf8, std::int16_t* field, std::size_t size) {
    if (size == 0)
        return;
    std::size_t written = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t point = NextCodePoint(utf8, at);
        const std::size_t units = point >= 0x10000 ? 2 : 1;
        if (written + units >= size)
            break;
        if (units == 2) {
            const char32_t v = point - 0x10000;
            field[written++] = static_cast<std::int16_t>(0xD800 + (v >> 10));
            field[written++] = static_cast<std::int16_t>(0xDC00 + (v & 0x3FF));
        } else {
            field[written++] = static_cast<std::int16_t>(point);
        }
    }
    field[written] = 0;
}

std::string Utf8FromUtf16(const std::int16_t* text, std::size_t limit) {
    std::string out;
    if (!text)
        return out;
    for (std::size_t i = 0; i < limit && text[i] != 0; ++i) {
        char32_t unit = static_cast<std::uint16_t>(text[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < limit) {
            const char32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                ++i;
                continue;
            }
        }
        AppendUtf8(unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit, out);
    }
    return out;
}

void CopyUtf8(std::string_view utf8, char* field, std::size_t size) {
    if (size == 0)
        return;
    std::size_t length = std::min(utf8.size(), size - 1);
    // Not in the middle of a character.
    while (length > 0 && length < utf8.size() &&
           (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length;
    std::copy_n(utf8.data(), length, field);
    field[length] = '\0';
}

} // namespace varnel::vst3
