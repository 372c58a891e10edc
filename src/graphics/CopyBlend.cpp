/*
 * Copies, stretches and blends the pixels of one TDIB onto another. The rectangle operations have
 * ClipCopy cut the request to what both sides allow, then give ForEachRow a row routine that
 * receives matching source and destination addresses, so clipping and row order are settled before
 * a pixel is touched. Draw clips its target itself and looks up one source pixel per destination
 * pixel, counting from the first stored pixel instead of the origin. A pair of depths that an
 * operation has no branch for leaves the destination as it was.
 */
#include "graphics/DIB.h"
#include "graphics/PixelAccess.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnel {

using pixel::ClampByte;

namespace {

// The part of a copy that lands: the source rectangle limited to the source's pixels and the
// destination's clip, and the matching destination corner.
struct CopyArea {
    Rect source;
    int32_t x = 0;
    int32_t y = 0;
};

// A cut on one side moves the other side with it. With rect {-5, 0, 10, 10}, a source origin of 0
// and x = 100, the source loses 5 columns on the left and x becomes 105; a destination clip
// starting at 110 then moves the source's left edge on to 5. Returns false, with area untouched,
// when nothing is left.
bool ClipCopy(const TDIB& src, const TDIB& dst, int32_t x, int32_t y, const Rect& rect,
              CopyArea& area) {
    if (src.Empty() || dst.Empty()) {
        return false;
    }
    const Rect bounds{-src.OriginX(), -src.OriginY(), src.Width() - src.OriginX(),
                      src.Height() - src.OriginY()};
    Rect s = Intersect(rect, bounds);
    if (s.Empty()) {
        return false;
    }
    x += s.left - rect.left;
    y += s.top - rect.top;
    const Rect d = Intersect({x, y, x + s.Width(), y + s.Height()}, dst.GetClipRect());
    if (d.Empty()) {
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
    // Equal Bits() means the same memory, also for two bitmaps sharing an image. Copying rows 0 to
    // 9 down to row 2 in forward order would overwrite row 2 before it is read. Overlap within a
    // row is left to the row routine.
    const bool backwards = src.Bits() == dst.Bits() && area.y > area.source.top;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t r = backwards ? rows - 1 - i : i;
        row(src.PixelAddress(area.source.left, area.source.top + r),
            dst.PixelAddress(area.x, area.y + r));
    }
}

// Source-over of one row of premultiplied pixels, the source first scaled by scale / 256
// (256: unscaled). Four pixels at a time in 16-bit lanes where SSE2 is there; the packing
// saturates like the scalar tail does.
void BlendRow(const uint8_t* s, uint8_t* d, int32_t width, uint32_t scale) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(scale));
    const auto alphas = [](__m128i v) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                   _MM_SHUFFLE(3, 3, 3, 3));
    };
    // The products fit 16 unsigned bits: the largest is (255 + 1) * 255 = 65280. Adding one before
    // multiplying makes a fully transparent source leave the destination exact: for 200, 201 * 255
    // >> 8 is 200.
    const auto over = [&](__m128i src, __m128i dst) {
        if (scale < 256) {
            src = _mm_srli_epi16(_mm_mullo_epi16(src, factor), 8);
        }
        const __m128i keep = _mm_sub_epi16(full, alphas(src));
        return _mm_add_epi16(src,
                             _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(dst, one), keep), 8));
    };
    for (; i + 4 <= width; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i lo = over(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        const __m128i hi = over(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_packus_epi16(lo, hi));
    }
#endif
    // Takes up at the i where the vector loop stopped: of 10 pixels the last 2, or the whole row
    // without SSE2.
    for (; i < width; ++i) {
        uint32_t c = pixel::Load32(s + i * 4);
        if (scale < 256) {
            c = pixel::ScaleChannels(c, scale);
        }
        pixel::Store32(d + i * 4, pixel::Over(c, pixel::Load32(d + i * 4), 255 - (c >> 24)));
    }
}

} // namespace

void TDIB::CopyRect(TDIB& destination, int32_t x, int32_t y, const Rect& source) const {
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
                // A 24-bit source has no alpha, so its pixels arrive opaque.
                d[3] = 255;
            }
        });
    }
    // FIXME: sources below 24 bits (palette and 16-bit images) are not converted; nothing of
    // ours creates them.
}

void TDIB::Draw(TDIB& destination, const Rect& rect) const {
    Rect target = rect;
    const int sb = BytesPerPixel();
    const int db = destination.BytesPerPixel();
    if (Empty() || rect.Empty() || sb < 3 || db < 3 || !destination.ClipToRect(target)) {
        return;
    }
    for (int32_t y = target.top; y < target.bottom; ++y) {
        // Offsets are measured from the unclipped rect, so clipping hides pixels without changing
        // the scale. A source of 10 rows drawn 20 high maps offset 7 to 7 * 10 / 20 = row 3 and
        // the last offset, 19, to row 9.
        const auto sy = static_cast<int32_t>(int64_t(y - rect.top) * height_ / rect.Height());
        const uint8_t* row = Bits() + static_cast<size_t>(sy) * stride_;
        uint8_t* d = destination.PixelAddress(target.left, y);
        for (int32_t x = target.left; x < target.right; ++x, d += db) {
            const auto sx = static_cast<int32_t>(int64_t(x - rect.left) * width_ / rect.Width());
            std::memmove(d, row + static_cast<size_t>(sx) * sb, 3);
            if (db == 4) {
                d[3] = sb == 4 ? row[static_cast<size_t>(sx) * sb + 3] : 255;
            }
        }
    }
}

// The sign of alpha selects the operation: positive is source-over by the source's own alpha,
// weakened by alpha / 256; negative is a crossfade of all four bytes in which the source's alpha
// is no weight. With -128, a destination byte of 200 and a source byte of 100 meet at 150.
void TDIB::BlendRect(TDIB& destination, int32_t x, int32_t y, const Rect& source,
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
    ForEachRow(*this, destination, area,
               [&](const uint8_t* s, uint8_t* d) { BlendRow(s, d, width, scale); });
}

void TDIB::AlphaBlendRect(TDIB& destination, int32_t x, int32_t y, const Rect& source,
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
            // Equal depths crossfade by a alone: a 32-bit source's alpha byte is mixed like a
            // colour and not used as a weight.
            if (sb == db) {
                for (int j = 0; j < sb; ++j) {
                    d[j] = ClampByte(s[j] * a / 255 + d[j] * (255 - a) / 255);
                }
                continue;
            }
            // Mixed depths: a 32-bit source also brings its own per-pixel alpha.
            const int sourceAlpha = sb == 4 ? s[3] : 255;
            // Premultiplied colours are scaled by a only, while the destination gives way by alpha
            // and a together. A source alpha of 128 with a = 128 covers 128 * 128 / 255 = 64,
            // leaving 191 / 255 of the destination.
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
