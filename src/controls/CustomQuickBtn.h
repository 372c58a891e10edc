#pragma once

#include "controls/ControlTypes.h"
#include "controls/CustomSelector.h"
#include "controls/OptionSet.h"
#include "framework/Color.h"
#include "framework/Events.h"

#include <array>
#include <cstdint>
#include <string>

namespace varnel {

enum class TTransBtnOption {
    tbDirectClick,
    tbNoRelease,
    tbNoLostFocus,
    tbShowPressed,
    tbShowDisabled,
    tbOnOver,
    tbHasDownGlyph,
    tbHasDisabledGlyph,
    tbHasOnOverGlyph,
    tbAutoOnOverGlyph,
    tbAutoDisabledGlyph,
    tbAutoSize,
    tbBorder,
    tbFocusParent,
    tbTransparent,
    tbOwnPopupProp,
    tbFlatCornersOnPopup,
    tbHiddenAnim,
    tbDownArrow,
    tbHighlight,
    tbCanEdit,
    tbSplitList,
    tbGlyphFromValue,
    tbNoText,
    tbLeftPopupAlign,
    tbTextFillWidth,
    tbTextCenterUpper,
    tbTextCenterGlyph,
    tbTextMidEllipsis,
    tbNoAutoMargins,
    tbTrashGlyph,
    tbLightenCaption
};
using TTransBtnOptions = TOptionSet<TTransBtnOption>;

enum class TTransBtnOption2 { tbStayDown, tbSorted, tbNoTree, tbKeepStateOnPopup };
using TTransBtnOptions2 = TOptionSet<TTransBtnOption2>;

enum class TFXType { FX_None, FX_Blend, FX_Color, FX_HRasterBlend };
enum class TPopupAlign { Popup_Right, Popup_Bottom, Popup_Normal, Popup_Left, Popup_Top };

// A button whose value is its pressed state Down (0 or 1). It tells presses, drags off and back
// on, releases and clicks apart itself; its frame comes from the frame library, its glyph from
// PaintGlyph, and a state animation (the FX level) can fade it between up and down.
class TCustomQuickBtn : public TCustomSelector {
public:
    // The FX level when fully on.
    static constexpr int kFXFull = 12288;
    // The alpha of the caption's text operation (above 256: fully opaque).
    static constexpr std::int32_t kCaptionAlpha = 272;
    static constexpr std::int32_t kDisabledCaptionAlpha = 100;

    explicit TCustomQuickBtn(TComponent* owner = nullptr);

    bool Down() const { return down_; }
    // Sets Down without a click; Value follows.
    virtual void SetDown(bool down);
    // Any value above 0 is down; with notify a change clicks.
    void ChangeValue(std::int32_t v, bool notify) override;

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption);

    TTransBtnOptions Options() const { return options_; }
    void SetOptions(TTransBtnOptions v);
    TTransBtnOptions2 Options2() const { return options2_; }
    void SetOptions2(TTransBtnOptions2 v) { options2_ = v; }
    TBtnFrameStyle Style() const { return style_; }
    void SetStyle(TBtnFrameStyle v);
    // Pixels between frame, glyph and caption.
    std::int32_t Spacing() const { return spacing_; }
    void SetSpacing(std::int32_t v);
    TTextAlign TextAlign() const { return textAlign_; }
    void SetTextAlign(TTextAlign v);
    // 255: none.
    std::int32_t AccelKey() const { return accelKey_; }
    void SetAccelKey(std::int32_t v) { accelKey_ = v; }
    TColor ExtraColor() const { return extraColor_; }
    void SetExtraColor(TColor v);
    TQuickBorderStyleEx BorderStyleEx() const { return borderStyleEx_; }
    void SetBorderStyleEx(TQuickBorderStyleEx v);

    TFXType FXType() const { return fxType_; }
    void SetFXType(TFXType v) { fxType_ = v; }
    TFXWhen FXWhen() const { return fxWhen_; }
    void SetFXWhen(TFXWhen v) { fxWhen_ = v; }
    TFXBlink FXBlink() const { return fxBlink_; }
    void SetFXBlink(TFXBlink v) { fxBlink_ = v; }
    // Per millisecond, in FX-level units (1..12288).
    std::int32_t FXAttack() const { return fxAttack_; }
    void SetFXAttack(std::int32_t v) { fxAttack_ = v; }
    std::int32_t FXRelease() const { return fxRelease_; }
    void SetFXRelease(std::int32_t v) { fxRelease_ = v; }
    // 0..kFXFull.
    int FXLevel() const { return fxLevel_; }

    TBtnCornerStyle TopLeftCorner() const { return corners_[0]; }
    void SetTopLeftCorner(TBtnCornerStyle v) { SetCorner(0, v); }
    TBtnCornerStyle TopRightCorner() const { return corners_[1]; }
    void SetTopRightCorner(TBtnCornerStyle v) { SetCorner(1, v); }
    TBtnCornerStyle BottomRightCorner() const { return corners_[2]; }
    void SetBottomRightCorner(TBtnCornerStyle v) { SetCorner(2, v); }
    TBtnCornerStyle BottomLeftCorner() const { return corners_[3]; }
    void SetBottomLeftCorner(TBtnCornerStyle v) { SetCorner(3, v); }

    TPopupAlign PopupAlign() const { return popupAlign_; }
    void SetPopupAlign(TPopupAlign v) { popupAlign_ = v; }
    TMouseButton PopupButton() const { return popupButton_; }
    void SetPopupButton(TMouseButton v) { popupButton_ = v; }

    // Starts the disabled fade towards the faded look, or back.
    bool ShowDisabled() const { return showDisabled_; }
    void SetShowDisabled(bool on);

    bool MouseOver() const { return mouseOver_; }
    // A press is being tracked (between press and release).
    bool Pressing() const { return pressState_ != kIdle; }

    // The glyph's and the caption's rectangles for a content rectangle.
    Rect GlyphRect(const Rect& content) const;
    Rect CaptionRect(const Rect& content) const;
    // The flags of the caption's text operation.
    std::uint32_t CaptionFlags() const;
    // The caption's colour now, with the highlight of tbHighlight.
    TColor CaptionColor() const;
    // Where the frame's content goes: the frame's inner rectangle (r with tbNoAutoMargins),
    // shifted while down with tbShowPressed. Valid after a paint, for OnPaintCaption.
    const Rect& ContentRect() const { return content_; }

    // Replaces the caption painting.
    TNotifyEvent OnPaintCaption;

    void Paint() override;
    void ChangeScale(int m, int d) override;
    void WndProc(TMessage& message) override;

protected:
    // Draws the glyph into its rectangle (client coordinates).
    virtual void PaintGlyph(const Rect&) {}
    // Painting ends with this; TQuickBtn calls its OnPaint.
    virtual void PaintExtras() {}
    void SetGlyphSize(int width, int height);

    void Loaded() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;
    void ColorChanged() override;

private:
    static constexpr int kIdle = -1;
    static void FXFrame(void* object, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);

    void SetCorner(int i, TBtnCornerStyle v);
    // The Transparent quick flag: with tbTransparent or a style that draws no frame.
    void UpdateTransparency();
    bool FromTouch(TShiftState shift) const;
    void OpenOwnPopup();
    void StartFX(bool target);
    bool CanAnimate() const;
    bool IsCaptionAccelerator(char16_t ch) const;
    void DialogChar(TMessage& message);
    void SetHover(bool over);

    bool down_ = false;
    std::u16string caption_;
    TTransBtnOptions options_{TTransBtnOption::tbHasDownGlyph, TTransBtnOption::tbAutoSize};
    TTransBtnOptions2 options2_{TTransBtnOption2::tbStayDown};
    TBtnFrameStyle style_ = TBtnFrameStyle::FS_Bitmap;
    std::int32_t spacing_ = 2;
    TTextAlign textAlign_ = TTextAlign::ttaCenter;
    std::int32_t accelKey_ = 255;
    TColor extraColor_ = 0;
    TQuickBorderStyleEx borderStyleEx_{TQuickBorderStyleOption::bsxDouble};
    TFXType fxType_ = TFXType::FX_None;
    TFXWhen fxWhen_ = TFXWhen::FX_OnPress;
    TFXBlink fxBlink_ = TFXBlink::FX_NoBlink;
    std::int32_t fxAttack_ = 85;
    std::int32_t fxRelease_ = 64;
    std::array<TBtnCornerStyle, 4> corners_{};
    TPopupAlign popupAlign_ = TPopupAlign::Popup_Right;
    TMouseButton popupButton_ = TMouseButton::mbRight;
    bool showDisabled_ = false;

    int pressState_ = kIdle;
    bool mouseOver_ = false;
    int fxLevel_ = 0;
    bool fxTarget_ = false;
    bool fxRunning_ = false;
    int glyphWidth_ = 0;
    int glyphHeight_ = 0;
    Rect content_;
};

} // namespace varnel
