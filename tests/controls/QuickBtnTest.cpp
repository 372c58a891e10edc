// The buttons and check boxes with synthetic input and the virtual clock: presses, drags,
// releases, clicks, the state animation, accelerators; then their frames, lamps and captions at
// the pixel.
#include "EditorLook.h"

#include "controls/AnimationSettings.h"
#include "controls/BtnFrame.h"
#include "support/AnimationTimer.h"

namespace varnel::test {
namespace {

using BO = TTransBtnOption;

// Sets the animation level on both sides of each test, because it is a shared setting that some
// tests here change to 0.
class QuickBtnTest : public EditorLook {
protected:
    void SetUp() override {
        EditorLook::SetUp();
        SetAnimationLevel(2);
    }
    void TearDown() override {
        SetAnimationLevel(2);
        EditorLook::TearDown();
    }
    // Counts clicks and records Value and Down at each.
    void Watch(TCustomQuickBtn& b) {
        // Takes over the control's OnClick, so a test that needs its own handler must not also
        // watch that button. Recording the state inside the handler shows whether the click comes
        // before or after a momentary button springs up.
        b.OnClick = [this, &b](TComponent&) { clicks.push_back({b.Value(), b.Down()}); };
    }
    struct ClickSeen {
        std::int32_t value;
        bool down;
        // Lets EXPECT_EQ compare whole vectors of clicks, order included.
        bool operator==(const ClickSeen&) const = default;
    };
    std::vector<ClickSeen> clicks;
};

TEST_F(QuickBtnTest, TheFilterSwitchTurnsOnAtThePressClicksOnceAndFadesItsLampIn) {
    TVectorCheckBox& filter = AddFilterSwitch({10, 10});
    Watch(filter);
    Show();

    Press(20, 18);
    EXPECT_EQ(clicks, (std::vector<ClickSeen>{{1, true}})) << "clicked at the press, on";
    // The virtual clock has not moved since the press, so the state is already on while the fade
    // has barely begun.
    EXPECT_LT(filter.FXLevel(), TCustomQuickBtn::kFXFull) << "the lamp fades, it does not jump";
    Release();
    EXPECT_EQ(clicks.size(), 1u) << "nothing more on release";
    EXPECT_TRUE(filter.Checked());

    std::vector<int> amounts;
    // The samples are 20 ms apart: the seventh is at 140 ms, just short of the 145 ms the fade
    // takes, and the eighth at 160 ms is past it. Only the last one is therefore required to be
    // 256.
    for (int i = 0; i < 8; ++i) {
        RunFor(20);
        amounts.push_back(filter.LampAmount());
    }
    EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end())) << "rises frame by frame";
    EXPECT_GT(amounts.front(), 0);
    EXPECT_EQ(amounts.back(), 256) << "85 per ms: fully lit after 145 ms";
    // A callback still registered here would mean that the switch goes on asking for frames with
    // nothing left to fade.
    EXPECT_FALSE(support::UnregisterFrameCallbacksOf(&filter)) << "settled: no longer animated";

    Click(20, 18);
    EXPECT_EQ(clicks.back(), (ClickSeen{0, false})) << "the next click turns it off";
    // The state is off at once but the level has yet to fall, and it needs the clock to do so.
    EXPECT_EQ(filter.FXLevel(), TCustomQuickBtn::kFXFull) << "going up fades from full";
    RunFor(250);
    EXPECT_EQ(filter.LampAmount(), 0);
}

TEST_F(QuickBtnTest, AtAnimationLevelZeroTheLampJumps) {
    SetAnimationLevel(0);
    TVectorCheckBox& filter = AddFilterSwitch({10, 10});
    Show();
    Click(20, 18);
    EXPECT_EQ(filter.FXLevel(), TCustomQuickBtn::kFXFull);
    // Checking for callbacks as well as the level tells a real jump from a fade that happens to
    // start at its end.
    EXPECT_FALSE(support::UnregisterFrameCallbacksOf(&filter)) << "no frames asked for";
    Click(20, 18);
    EXPECT_EQ(filter.FXLevel(), 0);
}

TEST_F(QuickBtnTest, ACaptionButtonLooksPressedOnlyWhileHeldOverItAndClicksOnReleaseOverIt) {
    TQuickBtn& caption = AddCaptionButton({10, 10}, u"AMOUNT");
    Watch(caption);
    Show();

    Press(30, 20);
    EXPECT_TRUE(caption.Down());
    // The button ends at y = 34, so y = 60 is well outside. It keeps following the mouse while
    // held, which is how it can be drawn down again on the way back.
    MoveTo(30, 60); // off the button
    EXPECT_FALSE(caption.Down()) << "drawn up again";
    MoveTo(31, 21);
    EXPECT_TRUE(caption.Down()) << "back over it";
    // Leaving before letting go is how a user cancels a press, so no click may follow.
    MoveTo(30, 60);
    Release();
    EXPECT_TRUE(clicks.empty()) << "released off the button";
    EXPECT_FALSE(caption.Down());

    Click(30, 20);
    // The handler runs before the button springs up and so sees Value 1, while the caller sees 0
    // once the click is over.
    EXPECT_EQ(clicks, (std::vector<ClickSeen>{{1, true}})) << "clicked while still held";
    EXPECT_FALSE(caption.Down()) << "momentary";
    EXPECT_EQ(caption.Value(), 0);
}

TEST_F(QuickBtnTest, AToggleFlipsOnPressAndClicksOnReleaseOverIt) {
    // No options are set: flipping is the default behaviour of a TQuickBtn.
    TQuickBtn& toggle = Add<TQuickBtn>({10, 10, 50, 30});
    Watch(toggle);
    Show();
    Press(20, 20);
    EXPECT_TRUE(toggle.Down());
    // The state has changed already, but the click waits for the release, unlike the filter switch
    // with tbDirectClick.
    EXPECT_TRUE(clicks.empty());
    Release();
    EXPECT_EQ(clicks, (std::vector<ClickSeen>{{1, true}}));
    EXPECT_TRUE(toggle.Down()) << "stays down";
    Click(20, 20);
    EXPECT_EQ(clicks.back(), (ClickSeen{0, false}));

    // tbNoRelease: pressing a down button leaves it down and clicks nothing at the press.
    toggle.SetOptions(toggle.Options().With(BO::tbNoRelease));
    toggle.SetDown(true);
    // Drops the two earlier clicks and anything SetDown may have added, so the list would hold
    // only what follows.
    clicks.clear();
    Press(20, 20);
    EXPECT_TRUE(toggle.Down());
    EXPECT_EQ(TControl::CaptureControl(), nullptr) << "the press let the mouse go";
    // Brings the synthetic mouse button back up although the toggle no longer follows it.
    Release();
}

TEST_F(QuickBtnTest, ADisabledToggleThatWasDownIsUpAndTakesNoClicks) {
    TQuickBtn& toggle = Add<TQuickBtn>({10, 10, 50, 30});
    toggle.SetFXType(TFXType::FX_Blend);
    Watch(toggle);
    Show();
    Click(20, 20);
    // Longer than the 145 ms fade, so the level is full before disabling. A level of 0 afterwards
    // then proves a jump and not a fade that had hardly started.
    RunFor(200);
    ASSERT_TRUE(toggle.Down());
    clicks.clear();

    // Disabling clears the state itself, not just the look: Down, Value and the fade level all
    // drop without OnClick.
    toggle.SetEnabled(false);
    EXPECT_FALSE(toggle.Down());
    EXPECT_EQ(toggle.Value(), 0);
    EXPECT_EQ(toggle.FXLevel(), 0) << "up at once, without the fade";
    EXPECT_TRUE(clicks.empty()) << "disabling is no click";
    Click(20, 20);
    EXPECT_FALSE(toggle.Down());
    EXPECT_TRUE(clicks.empty());
}

// ChangeValue(v, notify) on a check box: only a change of state counts, and only notify clicks.
TEST_F(QuickBtnTest, ChangeValueOnACheckBox) {
    // Any value above 0 means on, so 7 turns the box on and Value reads back as 1, while -3 means
    // off. Asking for the state the box already has never clicks, even with notify set.
    struct Case {
        bool checked;
        std::int32_t v;
        bool notify;
        bool checkedAfter;
        std::size_t clicks;
    };
    const Case cases[] = {
        {false, 1, false, true, 0}, {true, 1, true, true, 0},    {true, 0, true, false, 1},
        {false, 7, true, true, 1},  {false, -3, true, false, 0}, {true, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checked << " " << c.v << " " << c.notify);
        TQuickCheckBox box;
        // Set before the handler is attached, so preparing the case cannot add to its count.
        box.SetChecked(c.checked);
        std::size_t clicked = 0;
        box.OnClick = [&](TComponent&) { ++clicked; };
        box.ChangeValue(c.v, c.notify);
        EXPECT_EQ(box.Checked(), c.checkedAfter);
        EXPECT_EQ(box.Value(), c.checkedAfter ? 1 : 0);
        EXPECT_EQ(clicked, c.clicks);
    }
}

TEST_F(QuickBtnTest, ResetTurnsACheckBoxOffWithAClickAndAlwaysReleases) {
    TQuickCheckBox box;
    std::vector<std::string> log;
    box.OnClick = [&](TComponent&) { log.push_back("click " + std::to_string(box.Value())); };
    box.OnRelease = [&](TComponent&) { log.push_back("release"); };
    // The handlers are already attached, and the log holds no \"click 1\": SetChecked changes the
    // state silently.
    box.SetChecked(true);
    // The first reset turns the box off and logs a click and a release. The second finds it off
    // already and logs the release alone.
    box.ResetToDefault();
    box.ResetToDefault();
    EXPECT_EQ(log, (std::vector<std::string>{"click 0", "release", "release"}));
}

TEST_F(QuickBtnTest, AcceleratorKeysReachTheButtonsThroughThePanel) {
    TQuickBtn& toggle = Add<TQuickBtn>({10, 10, 50, 30});
    toggle.SetAccelKey('f');
    TQuickBtn& push = Add<TQuickBtn>({60, 10, 100, 30});
    push.SetOptions2({});
    // With AccelKey 0 the letter after the ampersand is the key, here g. The caption AMOUNT has no
    // ampersand, so that button must never react.
    push.SetCaption(u"&Go");
    push.SetAccelKey(0); // 255 would take no key at all
    TQuickBtn& caption = AddCaptionButton({10, 40}, u"AMOUNT");
    Watch(toggle);
    int pushed = 0;
    push.OnClick = [&](TComponent&) { ++pushed; };
    caption.OnClick = [&](TComponent&) { ADD_FAILURE() << "AccelKey 0 takes no key"; };
    Show();
    // The message goes to the panel, not to a button, and SendMessage returns only after it is
    // handled. Its result, 1 for consumed and 0 for passed on, can be checked without pumping.
    const auto type = [&](char16_t ch, std::intptr_t flags = 0) {
        return platform::SendMessage(panel.Handle(), platform::WM_CHAR, ch, flags);
    };

    EXPECT_EQ(type(u'F'), 1) << "consumed";
    EXPECT_TRUE(toggle.Down());
    // Holding the key down would otherwise flip the toggle again with each repeat.
    EXPECT_EQ(type(u'f', kKeyRepeatFlag), 0) << "a repeated key is passed on";
    EXPECT_TRUE(toggle.Down());
    EXPECT_EQ(type(u'f'), 1);
    // Three keys were sent but only two clicks seen, on and then off, as the repeated key did
    // nothing. Case makes no difference: F and f both match.
    EXPECT_EQ(clicks, (std::vector<ClickSeen>{{1, true}, {0, false}}));

    EXPECT_EQ(type(u'g'), 1) << "the caption's accelerator";
    EXPECT_EQ(pushed, 1);
    EXPECT_FALSE(push.Down());
    EXPECT_EQ(type(u'x'), 0) << "nobody's";

    push.SetEnabled(false);
    // Consuming the key keeps it from being taken for something else while the button is disabled.
    EXPECT_EQ(type(u'g'), 1) << "a disabled button still takes its key";
    EXPECT_EQ(pushed, 1) << "but does nothing";
}

TEST_F(QuickBtnTest, OnGetTextRenamesTheButtonWithEveryChange) {
    TQuickBtn button;
    button.OnGetText = [](TComponent&, std::int32_t v, std::u16string& text) {
        text = v ? u"ON" : u"OFF";
    };
    button.SetDown(true);
    EXPECT_EQ(button.Caption(), u"ON");
    // Notify is false here, so the caption is renewed even when no click is reported.
    button.ChangeValue(0, false);
    EXPECT_EQ(button.Caption(), u"OFF");
}

// Where the glyph and the caption go in a 100 x 40 content rectangle with a 10 x 8 glyph and
// Spacing 3, and the text flags of each alignment.
TEST(QuickBtnLayout, GlyphAndCaptionForEveryAlignment) {
    using TA = TTextAlign;
    // The glyph goes opposite the text. For ttaLeft it spans x 100 - 3 - 10 = 87 to 97, centred at
    // y (40 - 8) / 2 = 16. For ttaTop it starts at y 40 - 3 - 8 = 29 and the caption ends one
    // Spacing above, at 26. Only the ttaBitmapLeft and ttaBitmapRight captions also make room
    // sideways: 87 - 3 = 84 and 13 + 3 = 16.
    struct Case {
        TA align;
        Rect glyph;
        Rect caption;
        std::uint32_t flags;
    };
    // Common to all rows. Added to it are 0, 1 or 2 for left, right or centre, and 0, 16 or 24 for
    // top, bottom or middle, so ttaBottomRight adds 16 + 1 = 17.
    const std::uint32_t base = 1048640;
    const Case cases[] = {
        {TA::ttaTopLeft, {45, 29, 55, 37}, {3, 3, 97, 26}, base},
        {TA::ttaTop, {45, 29, 55, 37}, {3, 3, 97, 26}, base + 2},
        {TA::ttaTopRight, {45, 29, 55, 37}, {3, 3, 97, 26}, base + 1},
        {TA::ttaRight, {3, 16, 13, 24}, {3, 3, 97, 37}, base + 1 + 24},
        {TA::ttaBottomRight, {45, 3, 55, 11}, {3, 3, 97, 37}, base + 17},
        {TA::ttaBottom, {45, 3, 55, 11}, {3, 3, 97, 37}, base + 18},
        {TA::ttaBottomLeft, {45, 3, 55, 11}, {3, 3, 97, 37}, base + 16},
        {TA::ttaLeft, {87, 16, 97, 24}, {3, 3, 97, 37}, base + 24},
        {TA::ttaCenter, {45, 16, 55, 24}, {3, 3, 97, 37}, base + 2 + 24},
        {TA::ttaBitmapLeft, {87, 16, 97, 24}, {3, 3, 84, 37}, base + 1 + 24},
        {TA::ttaBitmapRight, {3, 16, 13, 24}, {16, 3, 97, 37}, base + 24},
        {TA::ttaBitmapTop, {45, 16, 55, 24}, {3, 3, 97, 37}, base + 2 + 24},
        {TA::ttaBitmapBottom, {45, 16, 55, 24}, {3, 3, 97, 37}, base + 2 + 24},
    };
    // The using declaration makes SetGlyphSize callable here, so the layout can be tested with a
    // fixed glyph size and no picture.
    struct Probe : TCustomQuickBtn {
        using TCustomQuickBtn::SetGlyphSize;
    };
    Probe b;
    b.SetSpacing(3);
    b.SetGlyphSize(10, 8);
    const Rect content{0, 0, 100, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        b.SetTextAlign(c.align);
        EXPECT_EQ(b.GlyphRect(content), c.glyph);
        EXPECT_EQ(b.CaptionRect(content), c.caption);
        EXPECT_EQ(b.CaptionFlags(), c.flags);
    }
    // The options that change the flags.
    b.SetTextAlign(TA::ttaLeft);
    // SetOptions replaces the whole set, so none of these checks inherits an option from the one
    // before.
    b.SetOptions({BO::tbTextCenterGlyph});
    EXPECT_EQ(b.CaptionFlags(), base + 40);
    b.SetOptions({BO::tbTextCenterUpper, BO::tbTextFillWidth});
    EXPECT_EQ(b.CaptionFlags(), base + 8192 + 32);
    b.SetOptions({BO::tbTextMidEllipsis});
    // Written out in full because the base itself changes: 1048576 + 64 becomes 1048576 + 256. The
    // 24 for the middle stays.
    EXPECT_EQ(b.CaptionFlags(), 1048832u + 24);
}

TEST(QuickBtnColours, TheSoberFillDarkensByTheLevelAndTheHighlightExtrapolates) {
    EXPECT_EQ(SoberFillColor(kEditorGrey, 0), kEditorGrey);
    // At level 1 each channel loses 7, from 89 to 82 and from 90 to 83. Black has nothing to lose
    // and must stay black instead of wrapping round.
    EXPECT_EQ(SoberFillColor(kEditorGrey, 1), 82 | 83 << 8 | 83 << 16);
    EXPECT_EQ(SoberFillColor(clBlack, 1), clBlack);

    TQuickBtn b;
    b.SetColor(kEditorGrey);
    b.SetStyle(TBtnFrameStyle::FS_SoberPlain);
    b.QuickFont().SetColor(0x808080);
    b.SetOptions({BO::tbHighlight});
    EXPECT_EQ(b.CaptionColor(), 0x808080);
    // Pressing moves the caption colour away from the button colour by 352 / 256 = 1.375 times
    // their distance, past the font's own 128.
    b.SetDown(true);
    // 89 + (128 - 89) x 352 / 256 and 90 + (128 - 90) x 352 / 256 both come to 142.
    EXPECT_EQ(b.CaptionColor(), 142 | 142 << 8 | 142 << 16);
}

// Pixels.

TEST_F(QuickBtnTest, TheFilterSwitchDrawsItsLampAt56_2To68_14AndItsCaptionFromX3) {
    // The plate lies under the transparent switch, so a pixel that equals the plate colour is one
    // the switch left alone.
    AddPlate({0, 0, 100, 40});
    TVectorCheckBox& filter = AddFilterSwitch({10, 10});
    Show();
    SavePicture("button-filter-switch-off");
    const std::uint32_t plate = ColorToPixel(kPlateColor);
    // Takes coordinates relative to the switch, so at(56, 8) reads the panel at (66, 18).
    const auto at = [&](int x, int y) { return PixelAt(10 + x, 10 + y); };
    // The lamp's rectangle: touched inside along both axes through its centre, not beyond.
    for (int x : {56, 67})
        EXPECT_NE(at(x, 8), plate) << x;
    // The lamp is 12 wide and sits 3 from the right edge of the 71 wide switch: 71 - 3 - 12 = 56,
    // up to but not including 68. Vertically it starts at (17 - 12) / 2 = 2 and stops before 14.
    for (int x : {55, 68})
        EXPECT_EQ(at(x, 8), plate) << x;
    for (int y : {2, 13})
        EXPECT_NE(at(62, y), plate) << y;
    for (int y : {1, 14})
        EXPECT_EQ(at(62, y), plate) << y;
    // Off: the lamp's middle is dark.
    EXPECT_LT(Red(at(62, 8)), 100);

    // The caption: nothing left of x = 3, ink in its first columns.
    bool inkNear3 = false;
    // Three whole columns must be bare, but ink is asked for in just one pixel of the next three,
    // since letter shapes leave gaps.
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(x, y), plate) << x << "," << y;
        for (int x = 3; x < 6; ++x)
            inkNear3 = inkNear3 || at(x, y) != plate;
    }
    EXPECT_TRUE(inkNear3);

    filter.SetChecked(true);
    // Outlasts the 145 ms fade, so the picture shows the fully lit lamp.
    RunFor(200);
    Repaint();
    SavePicture("button-filter-switch-on");
    const std::uint32_t lit = at(62, 9);
    EXPECT_GT(Red(lit), 200) << "lit: the on colour (232, 80, 40) and its glow";
    // Brightness alone would also pass for a white or grey lamp; a red well above the blue shows
    // that it has the on colour.
    EXPECT_GT(Red(lit), Blue(lit) + 60);
}

TEST_F(QuickBtnTest, ACaptionButtonHasRoundedLeftAndDropInRightCornersAndDarkensWhileHeld) {
    AddPlate({0, 0, 90, 40});
    TQuickBtn& caption = AddCaptionButton({5, 8}, u"RELATION");
    Show();
    SavePicture("button-caption-up");
    const std::uint32_t plate = ColorToPixel(kPlateColor);
    const std::uint32_t grey = ColorToPixel(kEditorGrey);
    // Relative to the button, which is 66 x 24 with its corner at (5, 8) on the panel.
    const auto at = [&](int x, int y) { return PixelAt(5 + x, 8 + y); };
    // Rounded (radius 3.5) on the left: the corner pixel stays plate, one in is grey.
    EXPECT_EQ(at(0, 0), plate);
    EXPECT_EQ(at(0, 23), plate);
    EXPECT_EQ(at(2, 2), grey);
    EXPECT_EQ(at(0, 12), grey);
    // Drop-in on the right: a bite 8 deep at mid-height that narrows towards the corners.
    EXPECT_EQ(at(62, 0), grey) << "the top edge reaches almost to the right";
    EXPECT_EQ(at(62, 23), grey);
    // The bite reaches from x = 66 - 8 = 58 to the right edge at mid-height, so 60 is inside it
    // and 56 is not.
    EXPECT_EQ(at(60, 12), plate) << "inside the bite";
    EXPECT_EQ(at(56, 12), grey);
    EXPECT_EQ(at(65, 6), plate);

    Press(5 + 20, 8 + 12);
    // The press changes the state, but the pixels checked below are those of the last painting.
    Repaint();
    SavePicture("button-caption-held");
    // Read at x = 2, left of the caption, which keeps Spacing 6 from the edge. The bite must still
    // show the plate, as the darker fill follows the same outline.
    EXPECT_EQ(at(2, 12), ColorToPixel(82 | 83 << 8 | 83 << 16)) << "held: darker";
    EXPECT_EQ(at(60, 12), plate);
    Release();
    Repaint();
    EXPECT_EQ(at(2, 12), grey);
    EXPECT_FALSE(caption.Down());
}

TEST_F(QuickBtnTest, OnPaintAndOnPaintCaptionReplaceTheirParts) {
    TQuickBtn& b = AddCaptionButton({10, 10}, u"AMOUNT");
    Show();
    const std::uint32_t grey = ColorToPixel(kEditorGrey);
    bool captionInk = false;
    // The row y = 22 runs through the middle of the button. One pixel that is not grey is enough,
    // as the row also crosses gaps between letters.
    for (int x = 16; x < 40; ++x)
        captionInk = captionInk || PixelAt(x, 22) != grey;
    EXPECT_TRUE(captionInk) << "the caption is drawn";

    std::vector<Rect> contents;
    // Only records the content rectangle and draws nothing, so the bare row checked below shows
    // that the handler takes the place of the caption instead of adding to it.
    b.OnPaintCaption = [&](TComponent&) { contents.push_back(b.ContentRect()); };
    b.OnPaint = [&](TComponent&) { b.Canvas().Target()->FillRect({0, 0, 4, 4}, 0xFF00FF00); };
    b.Invalidate();
    Repaint();
    // One repaint must ask for the caption exactly once; the ASSERT also guards the access to
    // contents[0].
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0], (Rect{0, 0, 66, 24})) << "borderless: the whole button";
    for (int x = 16; x < 40; ++x)
        EXPECT_EQ(PixelAt(x, 22), grey) << "no caption of its own: " << x;
    // The canvas is relative to the button, so the 4 x 4 square covers panel pixels 10 to 13 each
    // way.
    EXPECT_EQ(PixelAt(11, 11), 0xFF00FF00u) << "OnPaint draws over the button";
}

} // namespace
} // namespace varnel::test
