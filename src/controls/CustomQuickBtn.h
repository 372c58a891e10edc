#pragma once

#include "controls/ControlTypes.h"
#include "controls/CustomSelector.h"
#include "controls/OptionSet.h"
#include "framework/Color.h"
#include "framework/Events.h"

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

// FIXME: the frame library has 38 frame styles; only those the toolkit names are here, in
// their relative order (the buttons issue brings the rest).
enum class TBtnFrameStyle {
    FS_Bitmap,
    FS_Plain,
    FS_VectorTransparent,
    FS_SoberPlain,
    FS_DigiWheel
};

enum class TFXType { FX_None, FX_Blend, FX_Color, FX_HRasterBlend };
enum class TPopupAlign { Popup_Right, Popup_Bottom, Popup_Normal, Popup_Left, Popup_Top };

// A button whose value is its pressed state Down (0 or 1).
// FIXME: no painting, mouse handling, accelerator or FX animation yet (the buttons issue).
class TCustomQuickBtn : public TCustomSelector {
public:
    explicit TCustomQuickBtn(TComponent* owner = nullptr);

    bool Down() const { return down_; }
    // Sets Down without a click; Value follows.
    virtual void SetDown(bool down);
    // Any value above 0 is down; with notify a change clicks.
    void ChangeValue(std::int32_t v, bool notify) override;

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption) { caption_ = std::move(caption); }

    TTransBtnOptions Options() const { return options_; }
    void SetOptions(TTransBtnOptions v) { options_ = v; }
    TTransBtnOptions2 Options2() const { return options2_; }
    void SetOptions2(TTransBtnOptions2 v) { options2_ = v; }
    TBtnFrameStyle Style() const { return style_; }
    void SetStyle(TBtnFrameStyle v) { style_ = v; }
    // Pixels between frame, glyph and caption.
    std::int32_t Spacing() const { return spacing_; }
    void SetSpacing(std::int32_t v) { spacing_ = v; }
    TTextAlign TextAlign() const { return textAlign_; }
    void SetTextAlign(TTextAlign v) { textAlign_ = v; }
    // 255: none.
    std::int32_t AccelKey() const { return accelKey_; }
    void SetAccelKey(std::int32_t v) { accelKey_ = v; }
    TColor ExtraColor() const { return extraColor_; }
    void SetExtraColor(TColor v) { extraColor_ = v; }

    TFXType FXType() const { return fxType_; }
    void SetFXType(TFXType v) { fxType_ = v; }

    TBtnCornerStyle TopLeftCorner() const { return topLeftCorner_; }
    void SetTopLeftCorner(TBtnCornerStyle v) { topLeftCorner_ = v; }
    TBtnCornerStyle TopRightCorner() const { return topRightCorner_; }
    void SetTopRightCorner(TBtnCornerStyle v) { topRightCorner_ = v; }
    TBtnCornerStyle BottomRightCorner() const { return bottomRightCorner_; }
    void SetBottomRightCorner(TBtnCornerStyle v) { bottomRightCorner_ = v; }
    TBtnCornerStyle BottomLeftCorner() const { return bottomLeftCorner_; }
    void SetBottomLeftCorner(TBtnCornerStyle v) { bottomLeftCorner_ = v; }

    TPopupAlign PopupAlign() const { return popupAlign_; }
    void SetPopupAlign(TPopupAlign v) { popupAlign_ = v; }
    TMouseButton PopupButton() const { return popupButton_; }
    void SetPopupButton(TMouseButton v) { popupButton_ = v; }

private:
    bool down_ = false;
    std::u16string caption_;
    TTransBtnOptions options_{TTransBtnOption::tbHasDownGlyph, TTransBtnOption::tbAutoSize};
    TTransBtnOptions2 options2_{TTransBtnOption2::tbStayDown};
    TBtnFrameStyle style_ = TBtnFrameStyle::FS_Bitmap;
    std::int32_t spacing_ = 2;
    TTextAlign textAlign_ = TTextAlign::ttaCenter;
    std::int32_t accelKey_ = 255;
    TColor extraColor_ = 0;
    TFXType fxType_ = TFXType::FX_None;
    // FIXME: the frame library gives each style its own corners; square until it lands.
    TBtnCornerStyle topLeftCorner_ = TBtnCornerStyle::BC_Square;
    TBtnCornerStyle topRightCorner_ = TBtnCornerStyle::BC_Square;
    TBtnCornerStyle bottomRightCorner_ = TBtnCornerStyle::BC_Square;
    TBtnCornerStyle bottomLeftCorner_ = TBtnCornerStyle::BC_Square;
    TPopupAlign popupAlign_ = TPopupAlign::Popup_Right;
    TMouseButton popupButton_ = TMouseButton::mbRight;
};

} // namespace varnel
