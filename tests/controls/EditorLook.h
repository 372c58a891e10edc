/*
 * Builds controls in one fixed editor style on a test panel and drives them with synthetic mouse
 * input. The Add methods create a control, parent it to the panel, style it and return a
 * reference, while the fixture keeps ownership. Press, MoveTo, Release and Click take panel
 * coordinates, convert them to screen coordinates and pump messages, so a control has had its
 * input when they return. Time stands apart from input: an animation advances only when a test
 * moves the virtual clock with RunFor.
 */
#pragma once

// The editor's decorations and buttons with the editor's settings, on the test panel: a plate
// (VB_Plain bevel), the filter switch, a caption button, a small label and a title label.

#include "QuickPanelFixture.h"

#include "controls/QuickBtn.h"
#include "controls/QuickLabel.h"
#include "controls/VectorBevel.h"
#include "controls/VectorCheckBox.h"
#include "platform/Headless.h"
#include "platform/Messages.h"

#include <memory>

namespace varnel::test {

// A TColor holds red in its lowest byte: 89 + 90 x 256 + 90 x 65536 = 5921369. Pixels hold red in
// bits 16 to 23, so the two need ColorToPixel before they are compared.
constexpr TColor kEditorGrey = 5921369;  // 89, 90, 90
constexpr TColor kPlateColor = 7894902;  // 118, 119, 120
constexpr TColor kTitleColor = 15395562; // 234, 234, 234

inline void TitleFont(TQuickFont& font, float height, float aspect, float italic) {
    font.SetName("Arial");
    font.SetWeight(0.5f);
    font.SetFilter(TQuickFontFilter::Smoother);
    font.SetXSpacing(0.5);
    font.SetColor(kTitleColor);
    font.SetHeight(height);
    font.SetAspect(aspect);
    font.SetItalic(italic);
}

class EditorLook : public QuickPanel {
protected:
    void SetUp() override {
        QuickPanel::SetUp();
        panel.SetColor(kEditorGrey);
    }
    void TearDown() override {
        // The headless mouse is not part of the fixture, so a test that ends in mid-press would
        // hand a held button to the next one. The pump delivers the release while the controls
        // still exist.
        platform::headless::ReleaseButton(platform::MouseButton::Left);
        platform::headless::MoveMouse({0, 0});
        platform::PumpMessages();
        QuickPanel::TearDown();
    }

    template <typename C> C& Add(const Rect& bounds) {
        auto control = std::make_unique<C>(nullptr);
        C& c = *control;
        c.SetBoundsRect(bounds);
        c.SetParent(&panel);
        // Only the pointer moves into the vector, so the returned reference stays valid when later
        // additions make the vector grow.
        owned_.push_back(std::move(control));
        return c;
    }

    TVectorBevel& AddPlate(const Rect& bounds) {
        auto& bevel = Add<TVectorBevel>(bounds);
        bevel.SetStyle(TVectorBevelStyle::VB_Plain);
        bevel.SetColor(kPlateColor);
        return bevel;
    }

    TVectorCheckBox& AddFilterSwitch(Point at) {
        using BO = TTransBtnOption;
        // With at = {10, 10} the switch covers x 10 to 80 and y 10 to 26, as right and bottom are
        // exclusive.
        auto& b = Add<TVectorCheckBox>({at.x, at.y, at.x + 71, at.y + 17});
        b.SetCaption(u"FILTER");
        b.SetOptions(
            {BO::tbDirectClick, BO::tbHasDownGlyph, BO::tbTransparent, BO::tbTextCenterGlyph});
        b.SetSpacing(3);
        b.SetTextAlign(TTextAlign::ttaLeft);
        b.SetFXType(TFXType::FX_Blend);
        b.SetCheckSize(12);
        b.SetColor(kEditorGrey);
        TitleFont(b.QuickFont(), 15.0f, 0.8f, 0.6f);
        return b;
    }

    TQuickBtn& AddCaptionButton(Point at, std::u16string caption) {
        using BO = TTransBtnOption;
        auto& b = Add<TQuickBtn>({at.x, at.y, at.x + 66, at.y + 24});
        b.SetCaption(std::move(caption));
        b.SetColor(kEditorGrey);
        b.SetOptions({BO::tbAutoSize, BO::tbTransparent, BO::tbHighlight});
        // Clearing the second option set makes this button momentary; a TQuickBtn left at its
        // defaults is a toggle.
        b.SetOptions2({});
        b.SetStyle(TBtnFrameStyle::FS_SoberPlain);
        b.SetSpacing(6);
        b.SetTextAlign(TTextAlign::ttaLeft);
        b.SetAccelKey(0);
        b.SetBorderStyleEx({});
        b.SetTopLeftCorner(TBtnCornerStyle::BC_Rounded_Medium);
        b.SetBottomLeftCorner(TBtnCornerStyle::BC_Rounded_Medium);
        b.SetTopRightCorner(TBtnCornerStyle::BC_Drop_In_H);
        b.SetBottomRightCorner(TBtnCornerStyle::BC_Drop_In_H);
        b.QuickFont().SetName("P_SmallBold");
        b.QuickFont().SetColor(clWhite);
        b.SetPopupAlign(TPopupAlign::Popup_Bottom);
        b.SetPopupButton(TMouseButton::mbLeft);
        return b;
    }

    TQuickLabel& AddSmallLabel(const Rect& bounds, std::u16string caption) {
        using LO = TQuickLabelOption;
        auto& l = Add<TQuickLabel>(bounds);
        l.SetAlignment(TAlignment::taCenter);
        l.SetOptions({LO::loVCenterUpper, LO::loTransparent, LO::loNoClicks, LO::loNoMoveUp});
        l.QuickFont().SetName("P_SmallBold");
        l.QuickFont().SetColor(clWhite);
        l.SetColor(clWhite);
        l.SetCaption(std::move(caption));
        return l;
    }

    TQuickLabel& AddTitleLabel(const Rect& bounds, std::u16string caption, float height,
                               float aspect, float italic) {
        using LO = TQuickLabelOption;
        auto& l = Add<TQuickLabel>(bounds);
        l.SetOptions({LO::loVCenterUpper, LO::loEndEllipsis, LO::loTransparent, LO::loNoClicks,
                      LO::loNoMoveUp});
        l.SetColor(4013373);
        TitleFont(l.QuickFont(), height, aspect, italic);
        l.SetCaption(std::move(caption));
        return l;
    }

    // Screen coordinates of a point of the panel.
    static Point OnPanel(int x, int y) { return {kOrigin.x + x, kOrigin.y + y}; }
    // Leaves the button held, so a caller can test the held state and must call Release itself.
    void Press(int x, int y) {
        platform::headless::MoveMouse(OnPanel(x, y));
        platform::headless::PressButton(platform::MouseButton::Left);
        platform::PumpMessages();
    }
    void MoveTo(int x, int y) {
        platform::headless::MoveMouse(OnPanel(x, y));
        platform::PumpMessages();
    }
    // Releases wherever the mouse was last put; call MoveTo first to let go off a control.
    void Release() {
        platform::headless::ReleaseButton(platform::MouseButton::Left);
        platform::PumpMessages();
    }
    void Click(int x, int y) {
        Press(x, y);
        Release();
    }
    // Animation frames of the virtual clock.
    static void RunFor(int ms) {
        // Pumping after each 4 ms step lets a frame's messages be handled before time moves on.
        // The total is rounded up to a multiple of 4: RunFor(250) takes 63 steps, 252 ms.
        for (int t = 0; t < ms; t += 4) {
            platform::headless::AdvanceClock(4);
            platform::PumpMessages();
        }
    }

private:
    // Destroyed before the members of the base class, so the controls go before those do.
    std::vector<std::unique_ptr<TControl>> owned_;
};

// For the pixel 0xFFE05028 this gives 0xE0 = 224, Green gives 80 and Blue gives 40; the top byte
// is ignored.
inline int Red(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xFF);
}
inline int Green(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xFF);
}
inline int Blue(std::uint32_t pixel) {
    return static_cast<int>(pixel & 0xFF);
}

} // namespace varnel::test
