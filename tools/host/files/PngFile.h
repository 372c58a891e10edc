#pragma once

#include <cstdint>
#include <vector>

namespace varnel::host {

// A picture of VARNEL_REQ_PICTURE (24-bit rows of blue, green, red, bottom row first, no
// padding) as the bytes of an 8-bit RGB PNG file, made in memory so that it reaches its output
// target whole. Throws HostError when libpng fails.
std::vector<std::uint8_t> EncodePicturePng(const std::uint8_t* bottomUpBgr, int width, int height);

} // namespace varnel::host
