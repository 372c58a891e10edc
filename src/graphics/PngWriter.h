#pragma once

#include <string>

namespace varnel {

class TDIB;

// Writes a 24- or 32-bit bitmap as an 8-bit RGB or RGBA PNG file (32-bit pixels are taken as
// premultiplied and written straight). Returns an empty string on success, else the reason.
std::string WritePng(const TDIB& dib, const std::string& path);

} // namespace varnel
