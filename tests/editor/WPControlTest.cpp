// The editor panel on its own: the background it paints and how it scales to a display.
#include "PixelProbe.h"
#include "editor/SynthForm.h"
#include "editor/SynthResModule.h"
#include "editor/WPControlForm.h"
#include "graphics/DIB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace varnel {
namespace {

using test::PixelAt;

class WPControlTest : public ::testing::Test {
protected:
    // Paints the panel onto a bitmap that starts as `under` everywhere.
    TDIB& PaintPanel(TWPControl& panel, std::uint32_t under = 0xFF102030u) {
        dib_ = std::make_unique<TDIB>(panel.Width(), panel.Height(), 32, DIBMemory::MemoryOnly);
        dib_->FillRect({0, 0, panel.Width(), panel.Height()}, under);
        panel.Canvas().SetTarget(dib_.get());
        panel.Paint();
        panel.Canvas().SetTarget(nullptr);
        return *dib_;
    }

private:
    std::unique_ptr<TDIB> dib_;
};

TEST_F(WPControlTest, TheBackgroundIsTheColourAtFillAlpha) {
    TWPControlForm panel;
    panel.SetBounds(0, 0, 8, 6);
    panel.SetColor(5921369); // red 89, green 90, blue 90
    EXPECT_EQ(panel.FillAlpha(), 256);
    EXPECT_EQ(PixelAt(PaintPanel(panel), 7, 5), 0xFF595A5Au);

    panel.SetFillAlpha(128); // half over black: each channel halves
    const std::uint32_t half = PixelAt(PaintPanel(panel, 0xFF000000u), 3, 3);
    EXPECT_NEAR(int(half & 0xFF), 45, 1);
    EXPECT_NEAR(int((half >> 16) & 0xFF), 44, 1);

    panel.SetFillAlpha(0);
    EXPECT_EQ(PixelAt(PaintPanel(panel), 3, 3), 0xFF102030u) << "nothing below alpha 1";

    int calls = 0;
    panel.SetFillAlpha(256);
    panel.OnPaint = [&](TComponent& sender) {
        EXPECT_EQ(&sender, &panel);
        ++calls;
    };
    EXPECT_EQ(PixelAt(PaintPanel(panel), 3, 3), 0xFF102030u) << "OnPaint replaces the fill";
    EXPECT_EQ(calls, 1);
}

TEST_F(WPControlTest, TheWallpaperKeepsItsMarginsAtTheEdgesAndRepeatsItsMiddle) {
    // 6 x 6: a margin of 2 in one colour per side band, a 2 x 2 middle of two colours.
    TDIB paper(6, 6, 32, DIBMemory::MemoryOnly);
    paper.FillRect({0, 0, 6, 6}, 0xFF0000FFu); // margins: blue
    paper.FillRect({2, 2, 4, 4}, 0xFF00FF00u); // middle: green ...
    paper.FillRect({2, 2, 3, 4}, 0xFFFF0000u); // ... with a red left column
    paper.FillRect({4, 4, 6, 6}, 0xFFFFFFFFu); // bottom-right corner: white
    TWPControlForm panel;
    panel.SetBounds(0, 0, 11, 9);
    panel.SetWallPaper(paper);
    panel.SetBorder({2, 2, 2, 2});
    paper.FillRect({0, 0, 6, 6}, 0); // the panel keeps its own copy

    const TDIB& dib = PaintPanel(panel);
    EXPECT_EQ(PixelAt(dib, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(dib, 10, 8), 0xFFFFFFFFu) << "the corner stays at the panel's corner";
    EXPECT_EQ(PixelAt(dib, 9, 7), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 8, 7), 0xFF0000FFu) << "the bottom margin";
    for (int x = 2; x < 9; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelAt(dib, x, 4), x % 2 == 0 ? 0xFFFF0000u : 0xFF00FF00u)
            << "the middle repeats every two pixels";
    }

    panel.SetWallPaperOffset({1, 0});
    EXPECT_EQ(PixelAt(PaintPanel(panel), 2, 4), 0xFF00FF00u) << "the offset shifts the tiling";
}

TEST_F(WPControlTest, AFrameIsAnOutlineAndABevelFromTheColour) {
    TWPControlForm panel;
    panel.SetBounds(0, 0, 10, 10);
    panel.SetColor(0x808080);
    panel.SetWindowBorder({2, 2, 2, 2});
    const TDIB& dib = PaintPanel(panel);
    EXPECT_EQ(PixelAt(dib, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(dib, 9, 5), 0xFF000000u);
    EXPECT_GT(PixelAt(dib, 1, 5) & 0xFF, 0x80u) << "light on the top left";
    EXPECT_LT(PixelAt(dib, 8, 5) & 0xFF, 0x80u) << "dark on the bottom right";
    EXPECT_EQ(PixelAt(dib, 5, 5), 0xFF808080u);
}

// The editor keeps its design at 96 pixels per inch and grows as a whole.
TEST_F(WPControlTest, AdoptingDisplayMetricsScalesTheWholePanel) {
    struct Case {
        int ppi;
        Rect panel, gain;
        float titleHeight;
    };
    const Case cases[] = {
        {96, {0, 0, 279, 220}, {245, 10, 267, 148}, 16.0f},
        // 279 x 1.25 = 348.75; positions and sizes are scaled each, halves away from zero.
        {120, {0, 0, 349, 275}, {306, 13, 334, 186}, 20.0f},
        // A slider keeps the parity of its width: 33 becomes 32.
        {144, {0, 0, 419, 330}, {368, 15, 400, 222}, 24.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        const support::TDispMetrics metrics =
            support::TDispMetrics::FromPpi(c.ppi, support::SharedSettings{}, 2000);
        auto form = MakeComponent<TSynthEditorForm>();
        TWPControlForm& panel = form->SynthPanel();
        panel.SetBorder({4, 7, 4, 7});
        panel.AdoptDisplayMetrics(metrics);
        EXPECT_EQ(panel.BoundsRect(), c.panel);
        EXPECT_EQ(form->ControlByTag(0)->BoundsRect(), c.gain);
        auto& title = dynamic_cast<TQuickGraphicControl&>(*form->FindComponent("PuncherLabel"));
        EXPECT_EQ(title.QuickFont().Height(), c.titleHeight);
        EXPECT_EQ(&title.DispMetrics(), &metrics) << "the children take the metrics";
        EXPECT_EQ(panel.Border().top, 7 * c.ppi / 96) << "integer arithmetic";

        panel.AdoptDisplayMetrics(metrics);
        EXPECT_EQ(panel.BoundsRect(), c.panel) << "adopting again changes nothing";
        form.reset();
    }
    TSynthResModule::FreeShared();
}

} // namespace
} // namespace varnel
