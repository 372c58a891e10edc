/*
 * Sizes and paints the check of a check box and leaves the rest to the base class. The side is
 * either given or derived from the control's height and font, so loading, scaling and resizing all
 * lead back to UpdateCheckSize, which hands the result to the base as the glyph size. PaintGlyph
 * then turns the checked state or the FX level into a lamp amount and draws the look that the
 * check style selects.
 */
#include "controls/VectorCheckBox.h"

#include "controls/RoundLed.h"
#include "framework/ColorMath.h"
#include "graphics/DIB.h"

#include <algorithm>
#include <cmath>

namespace varnel {

TVectorCheckBox::TVectorCheckBox(TComponent* owner) : TQuickCheckBox(owner) {
    SetTransparent(true);
    SetStyle(TBtnFrameStyle::FS_VectorTransparent);
    // PaintGlyph passes the extra colour on as the lamp's ring colour; clNone lets the ring be
    // derived from the lamp.
    SetExtraColor(clNone);
    SetOptions(Options().With(TTransBtnOption::tbTransparent));
    UpdateCheckSize();
}

void TVectorCheckBox::SetCheckSize(std::int32_t v) {
    checkSize_ = v;
    UpdateCheckSize();
}

void TVectorCheckBox::SetCheckStyle(TVectorCheckBoxCheckStyle v) {
    checkStyle_ = v;
    Invalidate();
}

void TVectorCheckBox::SetCheckOffColor(TColor v) {
    checkOffColor_ = v;
    Invalidate();
}

void TVectorCheckBox::SetCheckOnColor(TColor v) {
    checkOnColor_ = v;
    Invalidate();
}

void TVectorCheckBox::SetCheckGlossColor(TColor v) {
    checkGlossColor_ = v;
    Invalidate();
}

void TVectorCheckBox::UpdateCheckSize() {
    // Sizing from the font waits for the font that loading brings.
    if (checkSize_ == 0 && Loading())
        return;
    // The font decides the automatic side, but not below a quarter of the control's height nor
    // above all of it: height 40 with a font metric of 13 gives 13, with a metric of 8 gives 10,
    // and height 12 with a metric of 16 gives 12. An explicit size is taken as it is.
    checkPixels_ =
        checkSize_ != 0
            ? checkSize_
            : std::min(Height(),
                       std::max(Height() / 4,
                                static_cast<int>(std::nearbyint(QuickFont().HeightMetric()))));
    SetGlyphSize(checkPixels_, checkPixels_);
}

void TVectorCheckBox::Loaded() {
    TQuickCheckBox::Loaded();
    UpdateCheckSize();
}

// Scaling 20 by 3 / 2 gives 30, while 0 stays 0 and so remains automatic. The update follows the
// base call so that it measures the height and font as the base leaves them.
void TVectorCheckBox::ChangeScale(int m, int d) {
    if (m != d && d != 0)
        checkSize_ = checkSize_ * m / d;
    TQuickCheckBox::ChangeScale(m, d);
    UpdateCheckSize();
}

void TVectorCheckBox::SetBounds(int left, int top, int width, int height) {
    TQuickCheckBox::SetBounds(left, top, width, height);
    // Only the automatic size depends on the height.
    if (checkSize_ == 0)
        UpdateCheckSize();
}

void TVectorCheckBox::PaintGlyph(const Rect& r) {
    TDIB& target = *Canvas().Target();
    // Without a state animation the check shows Down as it is.
    const int amount = FXType() == TFXType::FX_None ? (Down() ? 256 : 0) : LampAmount();
    const float cx = (r.left + r.right) * 0.5f;
    const float cy = (r.top + r.bottom) * 0.5f;
    using CS = TVectorCheckBoxCheckStyle;
    switch (checkStyle_) {
    case CS::VCS_RoundLed:
    case CS::VCS_RoundLed2:
    case CS::VCS_RoundLed3:
        PaintRoundLed(target, cx, cy, float(checkPixels_), amount,
                      {checkOffColor_, checkOnColor_, checkGlossColor_, ExtraColor()},
                      DispMetrics().lw);
        return;
    case CS::VCS_Flat:
    case CS::VCS_FlatRound:
    case CS::VCS_RectangleLed:
    case CS::VCS_RectangleLedVert:
    case CS::VCS_SoftBar: {
        // Our own flat looks: a plate in the lamp's colour, rounded for FlatRound, narrowed
        // to a bar for the others.
        Rect plate = r;
        // The bars keep the middle half of one side: a 20 by 20 glyph becomes a plate 20 wide and
        // 10 high, with a radius of 10 / 3 = 3.
        if (checkStyle_ == CS::VCS_RectangleLed || checkStyle_ == CS::VCS_SoftBar)
            plate = {r.left, r.top + r.Height() / 4, r.right, r.bottom - r.Height() / 4};
        else if (checkStyle_ == CS::VCS_RectangleLedVert)
            plate = {r.left + r.Width() / 4, r.top, r.right - r.Width() / 4, r.bottom};
        const std::uint32_t lamp = ColorToPixel(Blend(checkOnColor_, checkOffColor_, amount));
        const int radius =
            checkStyle_ == CS::VCS_Flat ? 0 : std::min(plate.Width(), plate.Height()) / 3;
        target.FillRoundedRect(plate, radius, lamp, 256);
        return;
    }
    }
}

} // namespace varnel
