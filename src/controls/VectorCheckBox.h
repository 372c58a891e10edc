#pragma once

#include "controls/QuickCheckBox.h"
#include "framework/Color.h"

#include <cstdint>

namespace varnel {

enum class TVectorCheckBoxCheckStyle {
    VCS_RoundLed,
    VCS_RoundLed2,
    VCS_Flat,
    VCS_FlatRound,
    VCS_RectangleLed,
    VCS_RectangleLedVert,
    VCS_SoftBar,
    VCS_RoundLed3
};

// A check box whose check is drawn with vector shapes, by default a glowing round lamp that
// follows the FX level (it fades with FX_Blend).
class TVectorCheckBox : public TQuickCheckBox {
public:
    explicit TVectorCheckBox(TComponent* owner = nullptr);

    // Pixels; 0 sizes the check from the height and the font.
    std::int32_t CheckSize() const { return checkSize_; }
    void SetCheckSize(std::int32_t v);
    TVectorCheckBoxCheckStyle CheckStyle() const { return checkStyle_; }
    void SetCheckStyle(TVectorCheckBoxCheckStyle v);
    TColor CheckOffColor() const { return checkOffColor_; }
    void SetCheckOffColor(TColor v);
    TColor CheckOnColor() const { return checkOnColor_; }
    void SetCheckOnColor(TColor v);
    TColor CheckGlossColor() const { return checkGlossColor_; }
    void SetCheckGlossColor(TColor v);

    // 0 (off) .. 256 (fully lit), from the FX level.
    int LampAmount() const { return FXLevel() / 48; }

    void ChangeScale(int m, int d) override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void PaintGlyph(const Rect& r) override;
    void Loaded() override;

private:
    void UpdateCheckSize();

    std::int32_t checkSize_ = 0;
    TVectorCheckBoxCheckStyle checkStyle_ = TVectorCheckBoxCheckStyle::VCS_RoundLed;
    TColor checkOffColor_ = 4933697;
    TColor checkOnColor_ = 2642152;
    TColor checkGlossColor_ = 14745599;
    int checkPixels_ = 0; // the check's side as painted
};

} // namespace varnel
