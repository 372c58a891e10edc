#pragma once

#include "controls/OptionSet.h"
#include "controls/QuickGraphicControl.h"

#include <string>

namespace varnel {

enum class TQuickLabelStyle {
    QL_Square,
    QL_Rounded,
    QL_RoundedTop,
    QL_RoundedBottom,
    QL_RoundedSubtle
};

enum class TQuickLabelOption {
    loAutoSize,
    loAutoWidth,
    loKeepInside,
    loVCenter,
    loVCenterUpper,
    loWordWrap,
    loEndEllipsis,
    loPathEllipsis,
    loTransparent,
    loNoFlicker,
    loNoClicks,
    loShowDisabled,
    loNoMoveUp,
    loHCenter
};
using TQuickLabelOptions = TOptionSet<TQuickLabelOption>;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// A caption drawn with the toolkit's font.
// FIXME: no painting, fitting or text flags yet (the label issue).
class TQuickLabel : public TQuickGraphicControl {
public:
    explicit TQuickLabel(TComponent* owner = nullptr);

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption) { caption_ = std::move(caption); }
    TQuickLabelStyle Style() const { return style_; }
    void SetStyle(TQuickLabelStyle v) { style_ = v; }
    TQuickLabelOptions Options() const { return options_; }
    // loTransparent is the Transparent quick flag, loNoClicks clears Solid, and loHCenter
    // centres the text whatever Alignment says.
    void SetOptions(TQuickLabelOptions options);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v) { layout_ = v; }

private:
    std::u16string caption_;
    TQuickLabelStyle style_ = TQuickLabelStyle::QL_Square;
    TQuickLabelOptions options_{TQuickLabelOption::loAutoSize};
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
};

} // namespace varnel
