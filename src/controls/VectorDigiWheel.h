#pragma once

#include "controls/ControlTypes.h"
#include "controls/CustomWheel.h"
#include "controls/OptionSet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

enum class TVectorDigiWheelStyle { VDWS_Default, VDWS_Simple, VDWS_Transparent };
enum class TVectorDigiWheelArrowStyle { VDWA_None, VDWA_Default, VDWA_Hollow };
enum class TVectorDigiWheelOption { vdVCenterUpper };
using TVectorDigiWheelOptions = TOptionSet<TVectorDigiWheelOption>;

// A value shown as text in a box, changed by dragging, the stepping arrows or the mouse wheel;
// while it is pressed, typed digits enter a value. At NullValue it shows a placeholder.
class TVectorDigiWheel : public TCustomWheel {
public:
    // The toolkit's cursor of the digit wheel (a vertical-size arrow).
    static constexpr int kDigitCursor = 209;
    // Caption at NullValue.
    static constexpr char16_t kPlaceholder = u'\u22EF';

    // Asked for the text of a value; ThisText holds the decimal value on entry.
    using TGetTextEvent =
        std::function<void(TComponent& sender, std::int32_t thisValue, std::u16string& thisText)>;
    // Paints the content into the text rectangle instead of the caption.
    using TPaintEvent = std::function<void(TComponent& sender, const TRectD& r)>;

    explicit TVectorDigiWheel(TComponent* owner = nullptr);

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption);
    TTextAlign TextAlign() const { return textAlign_; }
    void SetTextAlign(TTextAlign v);
    std::int32_t NullValue() const { return nullValue_; }
    void SetNullValue(std::int32_t v);
    TVectorDigiWheelStyle Style() const { return style_; }
    void SetStyle(TVectorDigiWheelStyle v);
    TVectorDigiWheelArrowStyle ArrowStyle() const { return arrowStyle_; }
    void SetArrowStyle(TVectorDigiWheelArrowStyle v);
    TQuickBorderStyleEx BorderStyleEx() const { return borderStyleEx_; }
    void SetBorderStyleEx(TQuickBorderStyleEx v);
    // Pixels.
    std::int32_t ArrowGutter() const { return arrowGutter_; }
    void SetArrowGutter(std::int32_t v);
    TVectorDigiWheelOptions VectorOptions() const { return vectorOptions_; }
    void SetVectorOptions(TVectorDigiWheelOptions v);
    TBtnCornerStyle TopLeftCorner() const { return corners_[0]; }
    void SetTopLeftCorner(TBtnCornerStyle v) { SetCorner(0, v); }
    TBtnCornerStyle TopRightCorner() const { return corners_[1]; }
    void SetTopRightCorner(TBtnCornerStyle v) { SetCorner(1, v); }
    TBtnCornerStyle BottomRightCorner() const { return corners_[2]; }
    void SetBottomRightCorner(TBtnCornerStyle v) { SetCorner(2, v); }
    TBtnCornerStyle BottomLeftCorner() const { return corners_[3]; }
    void SetBottomLeftCorner(TBtnCornerStyle v) { SetCorner(3, v); }

    // Then refreshes the text.
    void ChangeValue(std::int32_t v, bool notify) override;
    // The text of the value (the placeholder at NullValue, or what OnGetText says) becomes the
    // caption.
    void RefreshText();

    // A press clears the typed digits; with wwNoPress the pressed state does not change.
    void SetPressed(bool pressed) override;
    // |units| below 8 is one step, else units div 8 steps; with OnChange.
    void StepBy(int units) override;
    // Milliseconds: 240 before the first repeat, 60 between the later ones.
    int RepeatInterval(bool first) const override { return first ? 240 : 60; }

    // The rectangle the text goes in, for the current size and settings.
    TRectD TextRect();

    void Paint() override;
    void ChangeScale(int m, int d) override;
    void WndProc(TMessage& message) override;

    TGetTextEvent OnGetText;
    TPaintEvent OnPaint;

protected:
    void Loaded() override;
    void FontChanged() override;

private:
    void SetCorner(int i, TBtnCornerStyle v);
    // Typed digits while pressed.
    void DialogChar(TMessage& message);
    // With wwAutoSize the box grows to hold a line of text in its frame.
    void AutoSize();
    TColor Background() const;
    Rect FrameInner(TDIB* target);
    void PaintArrows(TDIB& target, const Rect& column, TColor background);

    std::u16string caption_;
    TTextAlign textAlign_ = TTextAlign::ttaRight;
    std::int32_t nullValue_ = -1;
    TVectorDigiWheelStyle style_ = TVectorDigiWheelStyle::VDWS_Default;
    TVectorDigiWheelArrowStyle arrowStyle_ = TVectorDigiWheelArrowStyle::VDWA_Default;
    TQuickBorderStyleEx borderStyleEx_;
    std::int32_t arrowGutter_ = 9;
    TVectorDigiWheelOptions vectorOptions_{TVectorDigiWheelOption::vdVCenterUpper};
    std::array<TBtnCornerStyle, 4> corners_{};
    std::u16string typed_;
    double textOffset_ = 0;
};

} // namespace varnel
