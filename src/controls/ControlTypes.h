#pragma once

#include "controls/OptionSet.h"

namespace varnel {

// Enumerations that several control families share. Form resources name their members;
// RegisterControlClasses lists the names in the same order.

// What drives a control's highlight animation.
enum class TFXWhen { FX_OnPress, FX_OnOver, FX_OnDemand };
enum class TFXBlink { FX_NoBlink, FX_BlinkOnPress, FX_BlinkOnOver };

// Where a caption sits; also places a button's glyph.
enum class TTextAlign {
    ttaTopLeft,
    ttaTop,
    ttaTopRight,
    ttaRight,
    ttaBottomRight,
    ttaBottom,
    ttaBottomLeft,
    ttaLeft,
    ttaCenter,
    ttaBitmapLeft,
    ttaBitmapRight,
    ttaBitmapTop,
    ttaBitmapBottom
};

// Frame styles of the frame library (BtnFrame.h), in their relative order: the styles before
// FS_VectorTransparent are the older bitmap-era looks, the ones after it vector frames.
enum class TBtnFrameStyle {
    FS_Bitmap,
    FS_Plain,
    FS_VectorTransparent,
    FS_SoberPlain,
    FS_DigiWheel,
    FS_Pad2Color
};

// Corner shapes of the vector frames.
enum class TBtnCornerStyle { BC_Square, BC_Rounded_Medium, BC_Drop_In_H, BC_SharpSkew_V };

enum class TQuickBorderStyleOption {
    bsxSingle,
    bsxDouble,
    bsxDoubleAlt,
    bsxDoubleOutline,
    bsxRoom,
    bsxOpaque,
    bsxColor,
    bsxMiter,
    bsxBlackFill,
    bsxGradient,
    bsxOldRaised,
    bsxOldFlat,
    bsxOldRounded
};
using TQuickBorderStyleEx = TOptionSet<TQuickBorderStyleOption>;

} // namespace varnel
