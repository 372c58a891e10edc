#pragma once

#include "Travesty.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnel::vst3 {

// The interface's strings are UTF-16 in int16 arrays, ours UTF-8.

// Writes text into a fixed field of `size` units, cut at a whole character and terminated.
void CopyUtf16(std::string_view utf8, std::int16_t* field, std::size_t size);

template <std::size_t N> void CopyUtf16(std::string_view utf8, std::int16_t (&field)[N]) {
    CopyUtf16(utf8, field, N);
}

// A terminated UTF-16 string, read up to `limit` units.
std::string Utf8FromUtf16(const std::int16_t* text, std::size_t limit);

// Writes text into a fixed char field, cut at a whole character and terminated.
void CopyUtf8(std::string_view utf8, char* field, std::size_t size);

template <std::size_t N> void CopyUtf8(std::string_view utf8, char (&field)[N]) {
    CopyUtf8(utf8, field, N);
}

} // namespace varnel::vst3
