#pragma once

#include "controls/OptionSet.h"
#include "controls/QuickGraphicControl.h"

#include <cstdint>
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

// A caption drawn with the toolkit's font. With loAutoSize or loAutoWidth it fits its bounds
// to the text, and its outside rectangle follows the ink, which may reach beyond the bounds
// (a slanted font): that is what it invalidates and what it may paint on.
class TQuickLabel : public TQuickGraphicControl {
public:
    // The alpha of the text operation for label text (above 256: fully opaque).
    static constexpr std::int32_t kTextMode = 272;

    explicit TQuickLabel(TComponent* owner = nullptr);

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption);
    TQuickLabelStyle Style() const { return style_; }
    void SetStyle(TQuickLabelStyle v);
    TQuickLabelOptions Options() const { return options_; }
    // loTransparent is the Transparent quick flag, loNoClicks clears Solid, and loHCenter
    // centres the text whatever Alignment says.
    void SetOptions(TQuickLabelOptions options);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    // Stored and repainted; the drawing does not depend on it.
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);

    // The flags of the text operation that the options and the alignment give.
    std::uint32_t TextFlags() const { return textFlags_; }

    Rect GetRect_Outside() const override { return outside_; }
    void SetBounds(int left, int top, int width, int height) override;
    void Paint() override;
    void ChangeScale(int m, int d) override;

protected:
    void Loaded() override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    bool AutoSizing() const;
    void UpdateTextFlags();
    // Fits the bounds (when auto-sizing) and the outside rectangle to the text.
    void Fit();
    Rect InkRect();
    void SetOutside(const Rect& outside);
    TRectD TextRect() const;

    std::u16string caption_;
    TQuickLabelStyle style_ = TQuickLabelStyle::QL_Square;
    TQuickLabelOptions options_{TQuickLabelOption::loAutoSize};
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    std::uint32_t textFlags_ = 0;
    Rect outside_;
    // Moves the text back against the slant of an italic font.
    double textOffset_ = 0;
    bool fitting_ = false;
    bool scaling_ = false;
};

} // namespace varnel
