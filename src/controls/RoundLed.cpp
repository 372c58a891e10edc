/*
 * Draws a round lamp in layers: a dark ring, a lamp-coloured disc inside it, a faint white rim,
 * then two gradient ellipses for the glow and the body. The rings use the bitmap's pixel routine
 * and the ellipses the vector context on the same target; later layers cover parts of earlier
 * ones, so their order matters.
 */
#include "controls/RoundLed.h"

#include "controls/VectorTarget.h"
#include "framework/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t Stored(TColor c) {
    return (static_cast<std::uint32_t>(c) & 0xFFFFFFu) | kOpaque;
}

int LumaOf(TColor c) {
    return static_cast<int>(std::nearbyint(0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) +
                                           0.114 * ((c >> 16) & 0xFF)));
}

} // namespace

void PaintRoundLed(TDIB& target, float cx, float cy, float diameter, int amount,
                   const TRoundLedColours& colours, int lineWidth) {
    TVectorContext& vc = SyncedVectorContext(target);
    vc.NoLine();
    const float r = diameter * 0.5f;
    const float rOuter = r + 0.5f;
    // The pixel routines put a pixel's centre on its integer coordinate, the vector context
    // half a pixel further on.
    const float x0 = cx - 0.5f;
    const float y0 = cy - 0.5f;
    // The ring's width b follows the line width but is held to a seventh of the diameter, or to 2
    // pixels if that is more. Diameter 21 at line width 1 gives k = 3, b = 3, rIn = 7.5, h = 1.75
    // and rMid = 9.25.
    const int k = std::max(static_cast<int>(std::nearbyint(r * 2.0f / 7.0f)), 2);
    const float b = static_cast<float>(std::min(3 * lineWidth, k));
    const float rIn = r - b;
    const float h = std::max(b * 0.5f + 0.25f, 1.5f);
    const float rMid = rOuter - h;

    const TColor lamp = Blend(colours.on, colours.off, amount);
    const TColor dark = colours.ring != clNone ? colours.ring : Shift(lamp, -176);
    const TColor grey = Shift(colours.off, LumaOf(colours.off));
    const TColor gloss = Blend(colours.gloss, grey, amount);

    target.Ring(x0, y0, rIn - 0.60710678118f, rMid + 0.5f, ColorToPixel(dark), 0.8f);
    target.Ring(x0, y0, 0.0f, rIn + 0.1f, ColorToPixel(Shift(lamp, -8)), 1.0f);
    target.Ring(x0, y0, rMid, rOuter, 0xFFFFFFFFu, 0.3f);

    // The glow rising from the lower edge, then the body whose top shows it as a highlight.
    vc.SetGradientTarget(TVectorContext::GradientTarget::Fill);
    const float r2 = rIn - 1.0f;
    target.GradientColours(Stored(lamp), Stored(gloss), 1.4, 2, 1);
    vc.RadialGradient(cx, cy + r2 + 0.5f, 2.0f * r2, 0.0, 1.0);
    vc.Ellipse(cx, cy, 0.95f * r2, r2);

    const float r3 = r2 - 0.22f;
    target.GradientColours(Stored(lamp), Stored(gloss), 0.1, 0, 1);
    vc.RadialGradient(cx, cy - r3 + 0.5f, 2.0f * r3, 0.0, 1.4);
    // Moving the centre down by e and shortening the half height by e keeps the bottom at cy + r3
    // but lowers the top by 2e, so a crescent of the first ellipse stays visible there.
    const float e = std::max(0.065f * r3, 0.5f);
    vc.Ellipse(cx, cy + e, 0.95f * r3, r3 - e);
}

} // namespace varnel
