#include "graphics/DIB.h"
#include "graphics/PixelAccess.h"

#include <cstring>

namespace varnel {

using pixel::ClampByte;

namespace {

// The part of a copy that lands: the source rectangle limited to the source's pixels and the
// destination's clip, and the matching destination corner.
struct CopyArea {
    TRect source;
    int32_t x = 0;
    int32_t y = 0;
};

bool ClipCopy(const TDIB& src, const TDIB& dst, int32_t x, int32_t y, const TRect& rect,
              CopyArea& area) {
    if (src.Empty() || dst.Empty()) {
        return false;
    }
    const TRect bounds{-src.OriginX(), -src.OriginY(), src.Width() - src.OriginX(),
                       src.Height() - src.OriginY()};
    TRect s = IntersectRect(rect, bounds);
    if (s.IsEmpty()) {
        return false;
    }
    x += s.left - rect.left;
    y += s.top - rect.top;
    const TRect d = IntersectRect({x, y, x + s.Width(), y + s.Height()}, dst.GetClipRect());
    if (d.IsEmpty()) {
        return false;
    }
    s.left += d.left - x;
    s.top += d.top - y;
    s.right = s.left + d.Width();
    s.bottom = s.top + d.Height();
    area = {s, d.left, d.top};
    return true;
}

// Rows are visited bottom-up when a bitmap copies onto itself further down, so that no row is
// overwritten before it is read.
template <class RowFn>
void ForEachRow(const TDIB& src, TDIB& dst, const CopyArea& area, RowFn row) {
    const int32_t rows = area.source.Height();
    const bool backwards = src.Bits() == dst.Bits() && area.y > area.source.top;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t r = backwards ? rows - 1 - i : i;
        row(src.PixelAddress(area.source.left, area.source.top + r),
            dst.PixelAddress(area.x, area.y + r));
    }
}

} // namespace

void TDIB::CopyRect(TDIB& destination, int32_t x, int32_t y, const TRect& source) const {
    CopyArea area;
    if (!ClipCopy(*this, destination, x, y, source, area)) {
        return;
    }
    const int32_t width = area.source.Width();
    const int sb = BytesPerPixel();
    const int db = destination.BytesPerPixel();
    if (bitCount_ == destination.bitCount_ && (sb == 3 || sb == 4)) {
        ForEachRow(*this, destination, area, [&](const uint8_t* s, uint8_t* d) {
            std::memmove(d, s, static_cast<size_t>(width) * sb);
        });
    } else if (sb == 4 && db == 3) {
        ForEachRow(*this, destination, area, [&](const uint8_t* s, uint8_t* d) {
            for (int32_t i = 0; i < width; ++i, s += 4, d += 3) {
                std::memmove(d, s, 3);
            }
        });
    } else if (sb == 3 && db == 4) {
        ForEachRow(*this, destination, area, [&](const uint8_t* s, uint8_t* d) {
            for (int32_t i = 0; i < width; ++i, s += 3, d += 4) {
                std::memmove(d, s, 3);
                d[3] = 255;
            }
        });
    }
    // FIXME: sources below 24 bits (palette and 16-bit images) are not converted; nothing of
    // ours creates them.
}

void TDIB::BlendRect(TDIB& destination, int32_t x, int32_t y, const TRect& source,
                     int32_t alpha) const {
    if (alpha == 0 || bitCount_ != 32 || destination.bitCount_ != 32) {
        return;
    }
    CopyArea area;
    if (!ClipCopy(*this, destination, x, y, source, area)) {
        return;
    }
    const int32_t width = area.source.Width();
    if (alpha < 0) {
        const int k = std::min(-alpha, 256);
        ForEachRow(*this, destination, area, [&](const uint8_t* s, uint8_t* d) {
            for (int32_t i = 0; i < width * 4; ++i) {
                d[i] = ClampByte(d[i] + (s[i] - d[i]) * k / 256);
            }
        });
        return;
    }
    const uint32_t scale = static_cast<uint32_t>(std::min(alpha, 256));
    ForEachRow(*this, destination, area, [&](const uint8_t* s, uint8_t* d) {
        for (int32_t i = 0; i < width; ++i, s += 4, d += 4) {
            uint32_t c = pixel::Load32(s);
            if (scale < 256) {
                c = pixel::ScaleChannels(c, scale);
            } else if (c >> 24 == 255) {
                pixel::Store32(d, c); // what the formula gives for an opaque pixel
                continue;
            }
            if (c != 0) {
                pixel::Store32(d, pixel::Over(c, pixel::Load32(d), 255 - (c >> 24)));
            }
        }
    });
}

void TDIB::AlphaBlendRect(TDIB& destination, int32_t x, int32_t y, const TRect& source,
                          int32_t alpha) const {
    alpha = std::min(alpha, 255);
    const int sb = BytesPerPixel();
    const int db = destination.BytesPerPixel();
    if (alpha <= 0 || sb < 3 || db < 3) {
        return;
    }
    CopyArea area;
    if (!ClipCopy(*this, destination, x, y, source, area)) {
        return;
    }
    const int32_t width = area.source.Width();
    const int a = alpha;
    ForEachRow(*this, destination, area, [&](const uint8_t* s, uint8_t* d) {
        for (int32_t i = 0; i < width; ++i, s += sb, d += db) {
            if (sb == db) {
                for (int j = 0; j < sb; ++j) {
                    d[j] = ClampByte(s[j] * a / 255 + d[j] * (255 - a) / 255);
                }
                continue;
            }
            // Mixed depths: a 32-bit source also brings its own per-pixel alpha.
            const int sourceAlpha = sb == 4 ? s[3] : 255;
            const int covered = sourceAlpha * a / 255;
            for (int j = 0; j < 3; ++j) {
                d[j] = ClampByte(s[j] * a / 255 + d[j] * (255 - covered) / 255);
            }
            if (db == 4) {
                d[3] = ClampByte(covered + d[3] * (255 - covered) / 255);
            }
        }
    });
}

} // namespace varnel
