/*
 * Draws or measures text on a bitmap by turning bitmap coordinates into a job relative to the clip
 * and handing it to RenderText. When the flags ask for clipping, the clip is first narrowed to the
 * rectangle and put back before returning. In the bounding box modes the caller's rectangle
 * doubles as output and receives the laid-out box. The integer variant goes through the same path
 * and rounds the result.
 */
#include "graphics/DIB.h"
#include "graphics/QuickFont.h"
#include "graphics/TextLayout.h"

#include <cmath>

namespace varnel {

using namespace textflags;

void TDIB::DrawText(TQuickFont& font, std::u16string_view text, TRectD& rect, uint32_t flags,
                    uint32_t colour, int32_t alpha) {
    const uint32_t boxMode = flags & kBoundingBoxModes;
    // Fully transparent text still goes on when a box is wanted, since the layout alone yields it.
    if (alpha <= 0 && boxMode == 0) {
        return;
    }
    const Rect saved = clip_;
    const bool narrow = (flags & kClip) != 0;
    if (narrow) {
        const Rect limit{static_cast<int32_t>(std::lround(rect.left)),
                         static_cast<int32_t>(std::lround(rect.top)),
                         static_cast<int32_t>(std::lround(rect.right)),
                         static_cast<int32_t>(std::lround(rect.bottom))};
        if (!IntersectClip(limit)) {
            SetClipRect(saved);
            if (boxMode != 0) {
                rect = {};
            }
            return;
        }
    }
    if (TCachedFont* cached = font.Handle(); cached != nullptr) {
        TTextJob job;
        const bool canDraw = alpha > 0 && bitCount_ == 32 && !Empty() && !clip_.Empty();
        // Null pixels make RenderText lay out without drawing, so a box can come back without a
        // 32-bit bitmap.
        job.pixels = canDraw ? PixelAddress(clip_.left, clip_.top) : nullptr;
        job.width = canDraw ? clip_.Width() : 0;
        job.height = canDraw ? clip_.Height() : 0;
        job.stride = stride_;
        // With the clip at (10, 20), a rectangle at (15, 50) becomes (5, 30) plus the font's
        // vertical offset. The returned box keeps that offset.
        job.rect = {rect.left - clip_.left, rect.top - clip_.top + font.YOffset(),
                    rect.right - clip_.left, rect.bottom - clip_.top + font.YOffset()};
        job.text = text;
        job.flags = flags & ~kClip;
        job.colour = colour;
        job.alpha = alpha;
        job.xSpacing = font.XSpacing();
        job.ySpacing = font.YSpacing();
        job.maxXSpacing = font.MaxXSpacing();
        const TRectD box = RenderText(*cached, job);
        if (boxMode != 0) {
            // With the second mode alone the box stays vertically relative to the clip's top.
            const double dy = boxMode == kBoundingBoxClipTop ? 0.0 : double(clip_.top);
            rect = {box.left + clip_.left, box.top + dy, box.right + clip_.left, box.bottom + dy};
        }
    }
    if (narrow) {
        SetClipRect(saved);
    }
}

void TDIB::DrawTextRect(TQuickFont& font, std::u16string_view text, Rect& rect, uint32_t flags,
                        uint32_t colour, int32_t alpha) {
    TRectD r{double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    DrawText(font, text, r, flags, colour, alpha);
    if (flags & kBoundingBoxModes) {
        rect = {static_cast<int32_t>(std::lround(r.left)), static_cast<int32_t>(std::lround(r.top)),
                static_cast<int32_t>(std::lround(r.right)),
                static_cast<int32_t>(std::lround(r.bottom))};
    }
}

} // namespace varnel
