/*
 * Draws a caption on an optional filled background and keeps two rectangles in step with it: the
 * bounds, and the outside rectangle that is invalidated and painted on. Options and alignment are
 * first turned into text flags; Fit then measures with them, moves the bounds and passes the ink
 * to SetOutside. Changes of caption, font, size or options all end in Fit, which does nothing
 * while loading, scaling or already fitting. Paint uses the same TextRect as the measuring, so
 * both start from the same text position.
 */
#include "controls/QuickLabel.h"

#include "controls/QuickComposition.h"
#include "framework/ColorMath.h"
#include "graphics/DIB.h"

#include <cmath>

namespace varnel {

namespace {

using namespace textflags;
using LO = TQuickLabelOption;

// Far enough for any caption: the side of the text rectangle that auto-sizing leaves open.
constexpr double kOpen = 1048576.0;

// A colour set apart from c by amount steps, darker for a light colour and lighter for a dark
// one: the disabled label's text and shadow.
TColor Contrast(TColor c, int amount) {
    return Shift(c, Luma(c) >= 128 * 65536 ? -amount : amount);
}

Rect RoundedOut(const TRectD& r) {
    return {static_cast<int>(std::floor(r.left)), static_cast<int>(std::floor(r.top)),
            static_cast<int>(std::ceil(r.right)), static_cast<int>(std::ceil(r.bottom))};
}

} // namespace

TQuickLabel::TQuickLabel(TComponent* owner) : TQuickGraphicControl(owner) {
    SetNoFlicker(true);
    // The caption is still empty, so a Fit started from here measures no text and does not need
    // the text flags, which are set afterwards.
    SetBounds(0, 0, 64, 16);
    UpdateTextFlags();
    outside_ = ClientRect();
}

void TQuickLabel::SetCaption(std::u16string caption) {
    if (caption == caption_)
        return;
    // What the old text covered, also beyond the bounds.
    Invalidate();
    caption_ = std::move(caption);
    // May move the bounds and replace the outside rectangle, so the second Invalidate below covers
    // the new text and the first one the old.
    Fit();
    Invalidate();
}

void TQuickLabel::SetStyle(TQuickLabelStyle v) {
    if (v == style_)
        return;
    style_ = v;
    Invalidate();
}

void TQuickLabel::SetOptions(TQuickLabelOptions options) {
    options_ = options;
    SetTransparent(options_.Contains(LO::loTransparent));
    SetSolid(!options_.Contains(LO::loNoClicks));
    // Overwrites the stored alignment; the former one is not kept, so the label stays centred when
    // loHCenter is later taken away.
    if (options_.Contains(LO::loHCenter))
        alignment_ = TAlignment::taCenter;
    UpdateTextFlags();
    Invalidate();
    Fit();
}

void TQuickLabel::SetAlignment(TAlignment v) {
    if (options_.Contains(LO::loHCenter))
        v = TAlignment::taCenter;
    if (v == alignment_)
        return;
    alignment_ = v;
    UpdateTextFlags();
    Invalidate();
    Fit();
}

void TQuickLabel::SetLayout(TTextLayout v) {
    if (v == layout_)
        return;
    layout_ = v;
    Invalidate();
}

void TQuickLabel::UpdateTextFlags() {
    // The flags are summed, which equals an OR only as long as none of them is already part of
    // kLabelBase.
    std::uint32_t flags = kLabelBase;
    if (alignment_ == TAlignment::taRightJustify)
        flags += kRight;
    else if (alignment_ == TAlignment::taCenter)
        flags += kCentre;
    if (options_.Contains(LO::loWordWrap))
        flags += kWordWrap;
    if (options_.Contains(LO::loEndEllipsis))
        flags += kEndEllipsis;
    if (options_.Contains(LO::loPathEllipsis))
        flags += kPathEllipsis;
    // loVCenterUpper wins when both vertical options are set.
    if (options_.Contains(LO::loVCenterUpper))
        flags += kCentreOnCapitals;
    else if (options_.Contains(LO::loVCenter))
        flags += kVCentre;
    // Centred text ignores loKeepInside.
    if (options_.Contains(LO::loKeepInside) && alignment_ != TAlignment::taCenter)
        flags += kKeepInside;
    textFlags_ = flags;
}

bool TQuickLabel::AutoSizing() const {
    return options_.Contains(LO::loAutoSize) || options_.Contains(LO::loAutoWidth);
}

// The rectangle the text is laid out in, in client coordinates. The aligned edge stays put and
// auto-sizing opens the opposite one, so a narrow label cannot cut its own measurement short.
// Without auto-sizing, a 64 by 16 label with loShowDisabled and no loNoMoveUp gives 0,-1 to 64,15,
// before the italic offset.
TRectD TQuickLabel::TextRect() const {
    TRectD r{0, 0, double(Width()), double(Height())};
    if (AutoSizing()) {
        if (alignment_ == TAlignment::taRightJustify)
            r.left = -kOpen;
        else if (alignment_ == TAlignment::taLeftJustify)
            r.right = kOpen;
    }
    if (options_.Contains(LO::loShowDisabled))
        r.bottom -= 1;
    if (!options_.Contains(LO::loNoMoveUp))
        r.top -= 1;
    r.left += textOffset_;
    r.right += textOffset_;
    return r;
}

Rect TQuickLabel::InkRect() {
    TRectD r = TextRect();
    if (alignment_ != TAlignment::taRightJustify)
        r.right = kOpen;
    if (alignment_ != TAlignment::taLeftJustify)
        r.left = -kOpen;
    if ((textFlags_ & (kVCentre | kCentreOnCapitals | kBottom)) == 0)
        r.bottom = kOpen;
    TDIB measure;
    // Called for the box it leaves in r, not for pixels: kBoundingBox is added to the same flags
    // that Paint uses.
    measure.DrawText(QuickFont(), caption_, r, textFlags_ | kBoundingBox, 0, 0);
    return RoundedOut(r);
}

void TQuickLabel::Fit() {
    // SetBounds below would call back into Fit, and ChangeScale alters font and bounds one after
    // the other; measuring in between would use a half-scaled label.
    if (Loading() || fitting_ || scaling_)
        return;
    fitting_ = true;
    // Without a caption there is nothing to fit to; the bounds stay as they are.
    if (AutoSizing() && !caption_.empty()) {
        const TQuickFont::Extent e =
            QuickFont().TextExtent(caption_, (textFlags_ & kKeepInside) + 3178496);
        // With loAutoWidth alone the height stays as it is; loAutoSize takes the text height, plus
        // one row for the shadow of the disabled look.
        int height = options_.Contains(LO::loAutoSize) ? e.height : Height();
        if (options_.Contains(LO::loAutoSize) && options_.Contains(LO::loShowDisabled))
            height += 1;
        int left = Left();
        // Keeps the aligned edge or the middle in place. At left 10 and width 64, text 40 wide
        // moves left to 34 when right-justified (the right edge stays at 74) and to 22 when
        // centred.
        if (alignment_ == TAlignment::taRightJustify)
            left = Left() + Width() - e.width;
        else if (alignment_ == TAlignment::taCenter)
            left = Left() + (Width() - e.width) / 2;
        SetBounds(left, Top(), e.width, height);
    }
    Rect outside = ClientRect();
    if (AutoSizing() && !caption_.empty()) {
        outside = InkRect();
        if (options_.Contains(LO::loShowDisabled))
            outside.bottom += 1;
    }
    // An opaque label fills its whole client area, so that area counts even where no ink falls.
    if (!options_.Contains(LO::loTransparent))
        outside = Union(outside, ClientRect());
    SetOutside(outside);
    fitting_ = false;
}

void TQuickLabel::SetOutside(const Rect& outside) {
    if (outside == outside_)
        return;
    // Uses the old rectangle and must run before the assignment; the call at the end covers the
    // new one.
    Invalidate();
    outside_ = outside;
    // The paint list holds the old rectangle.
    InvalidatePaintLists(*this);
    Invalidate();
}

void TQuickLabel::SetBounds(int left, int top, int width, int height) {
    // Compared before the base class changes the size. A pure move needs no new fit, because the
    // outside rectangle is in client coordinates. During Fit the call is skipped, as Fit goes on
    // to set the outside rectangle itself.
    const bool resized = width != Width() || height != Height();
    TQuickGraphicControl::SetBounds(left, top, width, height);
    if (resized && !fitting_)
        Fit();
}

void TQuickLabel::ChangeScale(int m, int d) {
    scaling_ = true;
    TQuickGraphicControl::ChangeScale(m, d);
    scaling_ = false;
    Fit();
}

void TQuickLabel::Loaded() {
    TQuickGraphicControl::Loaded();
    // FontChanged returns early while loading, so the italic offset is first taken here, after the
    // base class has inherited the parent's font.
    textOffset_ = QuickFont().ItalicShift();
    Fit();
    // A label loaded disabled shows its disabled look from the start.
    if (!Enabled())
        StartDisabledFade(true, FadeStart::Jump);
}

void TQuickLabel::FontChanged() {
    TQuickGraphicControl::FontChanged();
    if (Loading())
        return;
    // What the old font drew.
    Invalidate();
    textOffset_ = QuickFont().ItalicShift();
    Fit();
}

void TQuickLabel::EnabledChanged() {
    StartDisabledFade(!Enabled());
    TQuickGraphicControl::EnabledChanged();
}

void TQuickLabel::Paint() {
    // The target is used without a null check: Paint may run only while the canvas has one.
    TDIB& target = *Canvas().Target();
    if (!options_.Contains(LO::loTransparent)) {
        const std::uint32_t fill = ColorToPixel(Color());
        const int lw = DispMetrics().lw;
        switch (style_) {
        case TQuickLabelStyle::QL_Square:
            target.FillRect(ClientRect(), fill);
            break;
        case TQuickLabelStyle::QL_Rounded:
            target.FillRoundedRect(ClientRect(), 4 * lw, fill, 256);
            break;
        case TQuickLabelStyle::QL_RoundedTop:
            target.FillRoundedRect(ClientRect(), 4 * lw, fill, 256, {true, true, false, false});
            break;
        case TQuickLabelStyle::QL_RoundedBottom:
            target.FillRoundedRect(ClientRect(), 4 * lw, fill, 256, {false, false, true, true});
            break;
        case TQuickLabelStyle::QL_RoundedSubtle:
            target.FillRoundedRect(ClientRect(), 2 * lw, fill, 256);
            break;
        }
    }
    if (caption_.empty())
        return;
    TRectD r = TextRect();
    // This look follows the option, not Enabled(), whose fade works through the paint alpha. Both
    // colours derive from the background colour, so the font's own colour is not used.
    if (options_.Contains(LO::loShowDisabled)) {
        // Lies one row lower and 0.667 to the right, and is drawn first so that the text covers
        // it. TextRect gave up the last row for this: at height 16 the text rectangle ends at 15
        // and the shadow at 16.
        TRectD shadow{r.left + 0.667, r.top + 1, r.right + 0.667, r.bottom + 1};
        target.DrawText(QuickFont(), caption_, shadow, textFlags_,
                        ColorToPixel(Contrast(Color(), 60)), kTextMode);
        target.DrawText(QuickFont(), caption_, r, textFlags_, ColorToPixel(Contrast(Color(), 86)),
                        kTextMode);
        return;
    }
    const TColor colour =
        QuickFont().Color() == TQuickFont::kNoColor ? clBlack : QuickFont().Color();
    target.DrawText(QuickFont(), caption_, r, textFlags_, ColorToPixel(colour), kTextMode);
}

} // namespace varnel
