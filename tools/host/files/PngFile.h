#pragma once

#include <cstdint>
#include <string>

namespace varnel::host {

// Writes a picture of VARNEL_REQ_PICTURE (24-bit rows of blue, green, red, bottom row first, no
// padding) as an 8-bit RGB PNG file. Throws HostError when the file cannot be written.
void WritePicturePng(const std::string& path, const std::uint8_t* bottomUpBgr, int width,
                     int height);

} // namespace varnel::host
