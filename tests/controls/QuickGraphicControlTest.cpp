// The windowless control base on a composing panel: transparency and paint alpha at the
// pixel, mouse hits and the context-menu owner with synthetic input, the disabled fade on the
// virtual clock, and what a child takes from its parent (font, display metrics).
#include "QuickPanelFixture.h"

#include "controls/QuickCapture.h"
#include "controls/QuickCustomControl.h"
#include "framework/PopupMenu.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "support/AnimationTimer.h"

namespace varnel::test {
namespace {

using platform::MouseButton;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;

std::uint8_t Channel(std::uint32_t pixel, int i) {
    return static_cast<std::uint8_t>(pixel >> (8 * i));
}

using QuickGraphicControlTest = QuickPanel;

TEST_F(QuickGraphicControlTest, ATransparentControlShowsThePanelAroundItsShape) {
    TTestBlock& glassy = AddBlock({10, 10, 50, 50}, kWhite, Shape::Disc);
    glassy.SetTransparent(true);
    TTestBlock& opaque = AddBlock({60, 10, 100, 50}, kWhite, Shape::Disc);
    Show();
    SavePicture("quick-transparent-over-panel");
    const std::uint32_t panelPixel = ColorToPixel(panel.Color());
    EXPECT_EQ(PixelAt(30, 30), kWhite) << "the disc";
    EXPECT_EQ(PixelAt(11, 11), panelPixel) << "the panel around it";
    EXPECT_EQ(PixelAt(49, 48), panelPixel);
    // The opaque twin claims its whole rectangle, so the panel paints nothing there: its
    // corners keep what the window held (nothing yet).
    EXPECT_EQ(PixelAt(80, 30), kWhite);
    EXPECT_EQ(PixelAt(61, 11), 0u);

    // A new panel colour reaches the transparent control's corners, not the opaque one's.
    panel.SetColor(0x102030);
    Repaint();
    EXPECT_EQ(PixelAt(11, 11), ColorToPixel(0x102030));
    EXPECT_EQ(PixelAt(61, 11), 0u);
    EXPECT_EQ(opaque.clips.size(), 1u) << "painted again, as it lies in the dirty area";
}

TEST_F(QuickGraphicControlTest, PaintAlphaZeroPaintsNothingAndAHundredBlendsAtAHundredIn256) {
    TTestBlock& hidden = AddBlock({10, 10, 40, 40}, kRed);
    TTestBlock& faded = AddBlock({50, 10, 80, 40}, kRed);
    TTestBlock& full = AddBlock({90, 10, 120, 40}, kRed);
    hidden.SetPaintAlpha(0);
    faded.SetPaintAlpha(100);
    Show();
    SavePicture("quick-paint-alpha-0-100-256");
    const std::uint32_t panelPixel = ColorToPixel(panel.Color());
    EXPECT_EQ(PixelAt(20, 20), panelPixel);
    EXPECT_EQ(PixelAt(100, 20), kRed);
    const std::uint32_t blended = PixelAt(60, 20);
    for (int i = 0; i < 4; ++i) {
        const int under = Channel(panelPixel, i);
        const int over = Channel(kRed, i);
        EXPECT_EQ(Channel(blended, i), under + (over - under) * 100 / 256) << "channel " << i;
    }

    // Repainting paints the faded control again (through its layer), never the hidden one.
    panel.Invalidate();
    Repaint();
    EXPECT_TRUE(hidden.clips.empty());
    EXPECT_EQ(faded.clips.size(), 1u);
    EXPECT_EQ(full.clips.size(), 1u);
    EXPECT_EQ(PixelAt(60, 20), blended) << "blended once, over the background, not over itself";
}

// Input goes top-most first, to Solid controls only; the right-clicked control alone opens
// its context menu.
class QuickInputTest : public QuickPanel {
protected:
    void SetUp() override {
        QuickPanel::SetUp();
        beneath = &AddBlock({10, 10, 60, 40}, kRed);
        above = &AddBlock({40, 10, 90, 40}, kWhite);
        for (TTestBlock* b : {beneath, above}) {
            b->OnMouseDown = [this, b](TComponent&, TMouseButton, TShiftState, int x, int y) {
                log.push_back((b == beneath ? "beneath " : "above ") + std::to_string(x) + "," +
                              std::to_string(y));
            };
        }
        Show();
        platform::PumpMessages();
    }
    void TearDown() override {
        platform::headless::ReleaseButton(MouseButton::Left);
        platform::headless::ReleaseButton(MouseButton::Right);
        platform::headless::MoveMouse({0, 0});
        QuickPanel::TearDown();
    }
    void ClickAt(MouseButton button, int x, int y) {
        platform::headless::Click(button, {kOrigin.x + x, kOrigin.y + y});
        platform::PumpMessages();
    }
    std::vector<std::string> log;
    TTestBlock* beneath = nullptr;
    TTestBlock* above = nullptr;
};

TEST_F(QuickInputTest, ClicksFallThroughAControlThatIsNotSolid) {
    ClickAt(MouseButton::Left, 50, 20);
    above->SetSolid(false);
    ClickAt(MouseButton::Left, 50, 20);
    ClickAt(MouseButton::Left, 80, 20); // above only, not solid: the panel takes it
    EXPECT_EQ(log, (std::vector<std::string>{"above 10,10", "beneath 40,10"}));
    EXPECT_EQ(TControl::CaptureControl(), nullptr) << "released on the button's release";
}

TEST_F(QuickInputTest, OnlyTheRightClickedControlShowsAContextMenu) {
    TPopupMenu menu;
    std::vector<TComponent*> opened;
    menu.OnPopup = [&](TComponent&) { opened.push_back(menu.PopupComponent()); };
    beneath->SetPopupMenu(&menu);
    above->SetPopupMenu(&menu);

    ClickAt(MouseButton::Right, 20, 20);
    EXPECT_EQ(opened, std::vector<TComponent*>{beneath});
    EXPECT_EQ(TControl::ContextMenuOwner(), beneath);

    // A context-menu message that lands on another control (the menu key, or a release
    // elsewhere) opens nothing there.
    const platform::WindowHandle window = panel.Handle();
    const std::intptr_t overAbove = platform::MakePointParam(kOrigin.x + 80, kOrigin.y + 20);
    EXPECT_EQ(platform::SendMessage(window, WM_CONTEXTMENU, window, overAbove), 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(QuickCapture, CaptureHelpersKeepTheToolkitOwner) {
    TTestPanel panel;
    panel.SetBounds(0, 0, 50, 50);
    panel.HandleNeeded();
    TTestBlock a(nullptr, kRed);
    TTestBlock b(nullptr, kRed);
    a.SetParent(&panel);
    b.SetParent(&panel);
    CaptureMouseFor(a);
    EXPECT_EQ(TControl::CaptureControl(), &a);
    EXPECT_EQ(QuickCaptureOwner(), &a);
    ReleaseMouseFor(b);
    EXPECT_EQ(TControl::CaptureControl(), &a) << "only the owner releases";
    ReleaseMouseFor(a);
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
    EXPECT_EQ(QuickCaptureOwner(), nullptr);
    {
        TTestBlock gone(nullptr, kRed);
        gone.SetParent(&panel);
        CaptureMouseFor(gone);
    }
    EXPECT_EQ(QuickCaptureOwner(), nullptr) << "forgotten with the control";
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
}

// The fade runs on animation frames of the virtual clock; each frame only sets the paint
// alpha, which invalidates.
TEST_F(QuickGraphicControlTest, TheDisabledFadeReachesAlphaHundredAndComesBack) {
    TTestBlock& button = AddBlock({10, 10, 40, 40}, kRed);
    Show();
    const auto runFor = [](int ms) {
        for (int t = 0; t < ms; t += 10) {
            platform::headless::AdvanceClock(10);
            platform::PumpMessages();
        }
    };
    button.StartDisabledFade(true);
    std::vector<int> alphas;
    for (int i = 0; i < 6; ++i) {
        runFor(100);
        alphas.push_back(button.PaintAlpha());
    }
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "falls steadily";
    EXPECT_LE(alphas[5], 102) << "600 ms: within 1% of the end";
    runFor(100);
    EXPECT_EQ(button.PaintAlpha(), 100);
    EXPECT_FLOAT_EQ(button.FadeLevel(), 1.0f);
    EXPECT_FALSE(support::UnregisterFrameCallbacksOf(&button)) << "done: no longer animated";

    button.StartDisabledFade(false);
    runFor(200);
    EXPECT_GT(button.PaintAlpha(), 240);
    EXPECT_LT(button.PaintAlpha(), 256);
    runFor(150);
    EXPECT_EQ(button.PaintAlpha(), 256) << "back in 300 ms";
    EXPECT_FLOAT_EQ(button.FadeLevel(), 0.0f);
}

TEST(QuickInheritance, ChildrenTakeTheParentsFontAndMetricsAndScaleTheirOwn) {
    TQuickCustomControl panel;
    TQuickCustomControl inner;
    TTestBlock label(nullptr, kRed);
    inner.SetParent(&panel);
    label.SetParent(&inner);

    panel.QuickFont().SetHeight(20);
    EXPECT_EQ(label.QuickFont().Height(), 20) << "through the inner panel";
    EXPECT_TRUE(label.ParentFont());

    label.QuickFont().SetHeight(30);
    EXPECT_FALSE(label.ParentFont()) << "a change of its own ends the inheritance";
    EXPECT_TRUE(label.QuickFontStored());
    panel.QuickFont().SetHeight(22);
    EXPECT_EQ(label.QuickFont().Height(), 30);
    EXPECT_EQ(inner.QuickFont().Height(), 22);

    // Scaling by 3/2 scales the font of its own only; the inherited one follows its parent.
    label.SetBounds(4, 4, 20, 10);
    label.ChangeScale(3, 2);
    EXPECT_EQ(label.QuickFont().Height(), 45);
    EXPECT_EQ(label.BoundsRect(), (Rect{6, 6, 36, 21}));
    EXPECT_EQ(label.HotRect(), (Rect{0, 0, 30, 15}));

    support::TDispMetrics big;
    big.ppi = 144;
    big.scale = 1.5;
    panel.SetDispMetrics(big);
    EXPECT_EQ(&label.DispMetrics(), &big);
    TTestBlock late(nullptr, kRed);
    EXPECT_EQ(&late.DispMetrics(), &support::MainDisplayMetrics());
    late.SetParent(&inner);
    EXPECT_EQ(&late.DispMetrics(), &big) << "a new child takes its parent's";
    label.SetParent(nullptr);
    late.SetParent(nullptr);
    inner.SetParent(nullptr);
}

TEST(QuickFlags, DefaultsAndTheFrameworkStyle) {
    TTestBlock block(nullptr, kRed);
    TQuickCustomControl windowed;
    EXPECT_EQ(block.QuickFlags(), 1536u);
    EXPECT_EQ(windowed.QuickFlags(), 512u);
    EXPECT_EQ(block.QuickCanvas().QuickFlags(), 1536u);
    EXPECT_TRUE(block.Opaque());
    block.SetTransparent(true);
    EXPECT_FALSE(block.Opaque());
    EXPECT_EQ(block.QuickCanvas().QuickFlags(), 1536u | qf::Transparent) << "the canvas copy";
    block.SetBounds(0, 0, 10, 10);
    EXPECT_EQ(block.GetRect_Opacity(), Rect{}) << "transparent: covers nothing";
    // HotMargins grows the hot rectangle by the margins.
    block.SetMargins({2, 3, 4, 5});
    EXPECT_EQ(block.HotRect(), (Rect{0, 0, 10, 10}));
    block.SetQuickFlag(qf::HotMargins, true);
    EXPECT_EQ(block.HotRect(), (Rect{-2, -3, 14, 15}));
}

} // namespace
} // namespace varnel::test
