// Mouse routing, capture, the drag-target search, the context-menu owner rule, cursors and the
// application's hint, with synthetic input on the headless backend.
#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/PopupMenu.h"
#include "platform/Cursor.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnel {
namespace {

using platform::MouseButton;

// A windowless control that logs its mouse events.
struct Probe : TControl {
    // The handlers capture this, so a probe has to stay where it was built. They log the
    // coordinates they are handed, which are relative to the control: a press at 50,20 on the form
    // shows up as 10,10 in B, whose corner is at 40,10.
    Probe(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TControl(owner), log_(log) {
        SetName(name);
        OnMouseDown = [this](TComponent&, TMouseButton, TShiftState, int x, int y) {
            Log("down", x, y);
        };
        OnMouseUp = [this](TComponent&, TMouseButton, TShiftState, int x, int y) {
            Log("up", x, y);
        };
        OnMouseMove = [this](TComponent&, TShiftState, int x, int y) { Log("move", x, y); };
        OnClick = [this](TComponent&) { log_.push_back(Name() + " click"); };
        OnMouseEnter = [this](TComponent&) { log_.push_back(Name() + " enter"); };
        OnMouseLeave = [this](TComponent&) { log_.push_back(Name() + " leave"); };
    }
    // Ignores the point, so clearing the flag makes the whole control let the mouse through to
    // whatever lies below it.
    bool HitTest(Point) const override { return solid; }
    void Log(const char* what, int x, int y) {
        log_.push_back(Name() + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    }
    bool solid = true;
    // Only a reference: the vector must outlive the probe, because handlers may still write to it
    // until the control is gone.
    std::vector<std::string>& log_;
};

// A form at (100, 100) with A below B, overlapping at x 40..60:
//   A: 10, 10 .. 60, 40      B: 40, 10 .. 90, 40
class ControlInput : public ::testing::Test {
protected:
    // Not zero, so that a mix-up of screen and form coordinates changes the result: 50,20 on the
    // form is 150,120 on the screen.
    static constexpr Point kOrigin{100, 100};

    void SetUp() override {
        // The tests depend on synthetic input. A fatal failure here makes GoogleTest skip the test
        // body.
        ASSERT_TRUE(platform::IsHeadless());
        form.SetBounds(kOrigin.x, kOrigin.y, 200, 100);
        a.SetBounds(10, 10, 50, 30);
        b.SetBounds(40, 10, 50, 30);
        // The order matters: B gets its parent after A and therefore lies above it, which the
        // overlap tests rely on.
        a.SetParent(&form);
        b.SetParent(&form);
        form.Show();
        form.HandleNeeded();
        platform::PumpMessages();
    }
    // The mouse state belongs to the backend, not to the fixture, so a button left down would
    // carry over into the next test. The point 0,0 lies outside the form, whose corner is at
    // 100,100.
    void TearDown() override {
        platform::headless::ReleaseButton(MouseButton::Left);
        platform::headless::ReleaseButton(MouseButton::Right);
        platform::headless::MoveMouse({0, 0});
        platform::PumpMessages();
    }

    // Takes form coordinates and handles the resulting messages before it returns, so a test can
    // check the effects on the next line.
    void Move(int x, int y) {
        platform::headless::MoveMouse({kOrigin.x + x, kOrigin.y + y});
        platform::PumpMessages();
    }
    void Press(MouseButton button) {
        platform::headless::PressButton(button);
        platform::PumpMessages();
    }
    void Release(MouseButton button) {
        platform::headless::ReleaseButton(button);
        platform::PumpMessages();
    }
    // Empties the log as it returns it, so each expectation covers just the events since the
    // previous call.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    // Members are destroyed in reverse order: the probes first, then the form that they are
    // registered with, and the log last. Declaring the log later would leave the probes with a
    // dead reference.
    std::vector<std::string> log;
    TForm form;
    Probe a{&form, "A", log};
    Probe b{&form, "B", log};
};

TEST_F(ControlInput, TopMostControlGetsTheInputAndClicksFallThroughWhatTakesNoHits) {
    // 50,20 lies in the overlap of A and B. The mouse then stays there for the whole test, so only
    // the state of B decides who gets each press.
    Move(50, 20);
    // Drops the enter and move entries, which are not the subject here.
    Take();
    Press(MouseButton::Left);
    Release(MouseButton::Left);
    // The click is raised before the mouse-up event, and the exact list pins that order.
    EXPECT_EQ(Take(), (std::vector<std::string>{"B down 10,10", "B click", "B up 10,10"}));

    b.solid = false;
    Press(MouseButton::Left);
    Release(MouseButton::Left);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A down 40,10", "A click", "A up 40,10"}));

    b.solid = true;
    b.SendToBack();
    Press(MouseButton::Left);
    Release(MouseButton::Left);
    EXPECT_EQ(Take().front(), "A down 40,10") << "z order decides";

    b.BringToFront();
    b.SetEnabled(false);
    Press(MouseButton::Left);
    Release(MouseButton::Left);
    EXPECT_EQ(Take().front(), "A down 40,10") << "a disabled control takes no input";
}

TEST_F(ControlInput, ThePressedControlKeepsTheMouseUntilRelease) {
    Move(20, 20);
    Press(MouseButton::Left);
    EXPECT_EQ(TControl::CaptureControl(), &a);
    Take();
    // From here A holds the mouse, and its coordinates may run past its own 50 x 30 size: 80,30
    // minus its corner 10,10 gives 70,20, and 150,90 gives 140,80. Enter and leave still follow
    // the real position, so B reports them although it gets no move.
    Move(80, 30);  // over B
    Move(150, 90); // outside both
    Release(MouseButton::Left);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A leave", "B enter", "A move 70,20", "B leave",
                                                "A move 140,80", "A up 140,80"}))
        << "moves and the release go to A, with no click outside it";
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
    EXPECT_FALSE(platform::IsMouseCaptured());

    Move(80, 30);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B enter", "B move 40,20"}));

    // A control that goes away while it holds the mouse releases it.
    {
        // Covers the whole form and gets its parent last, so it lies on top and takes the press at
        // 80,30. The scope ends with the button still down, which leaves it to the destructor to
        // give up the capture.
        Probe temporary(&form, "T", log);
        temporary.SetBounds(0, 0, 200, 100);
        temporary.SetParent(&form);
        Press(MouseButton::Left);
        EXPECT_EQ(TControl::CaptureControl(), &temporary);
    }
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
    EXPECT_FALSE(platform::IsMouseCaptured());
}

TEST_F(ControlInput, DragTargetSearchFindsDisabledControls) {
    // The search takes screen points, hence the added origin. At x 80 there is only B, at x 50
    // both controls overlap.
    const Point overB{kOrigin.x + 80, kOrigin.y + 20};
    const Point overBoth{kOrigin.x + 50, kOrigin.y + 20};
    const Point overForm{kOrigin.x + 150, kOrigin.y + 80};
    b.SetEnabled(false);
    EXPECT_EQ(FindDragTarget(overB, {.disabled = true}), &b);
    // With B disabled and no option set, the search passes over it and ends at the form; in the
    // overlap it finds A instead.
    EXPECT_EQ(FindDragTarget(overB), &form);
    EXPECT_EQ(FindDragTarget(overBoth), &a);
    EXPECT_EQ(FindDragTarget(overForm, {.disabled = true}), &form);
    EXPECT_EQ(FindDragTarget({10, 10}, {.disabled = true}), nullptr) << "no window of ours there";
    b.SetVisible(false);
    EXPECT_EQ(FindDragTarget(overB, {.disabled = true}), &form)
        << "hidden controls are never found";
}

TEST_F(ControlInput, OnlyTheRightClickedControlOpensItsContextMenu) {
    TPopupMenu menu;
    std::vector<TComponent*> opened;
    // Notes which control the menu was opened for at that moment, so the list shows both how often
    // and by whom.
    menu.OnPopup = [&](TComponent&) { opened.push_back(menu.PopupComponent()); };
    a.SetPopupMenu(&menu);
    b.SetPopupMenu(&menu);

    Move(80, 20);
    Press(MouseButton::Right);
    Release(MouseButton::Right);
    EXPECT_EQ(opened, std::vector<TComponent*>{&b});
    EXPECT_EQ(menu.PopupPoint(), (Point{kOrigin.x + 80, kOrigin.y + 20}));

    // Pressed on A, released on B: the menu message reaches B, which is not the owner.
    Move(20, 20);
    Press(MouseButton::Right);
    Move(80, 20);
    Release(MouseButton::Right);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(TControl::ContextMenuOwner(), &a);

    // The same for a context-menu message from elsewhere (the menu key, say).
    const platform::WindowHandle window = form.Handle();
    // Sent without a new press, so A is still the owner from the press before. The point is in
    // screen coordinates over B, and the message counts as handled although no menu opens.
    const std::intptr_t overB = platform::MakePointParam(kOrigin.x + 80, kOrigin.y + 20);
    EXPECT_EQ(platform::SendMessage(window, WM_CONTEXTMENU, window, overB), 1) << "marked handled";
    EXPECT_EQ(opened.size(), 1u);

    // An OnContextPopup handler that handles the request keeps the menu shut.
    b.OnContextPopup = [](TComponent&, Point, bool& handled) { handled = true; };
    // The mouse is still over B, so this press makes B the owner. Nothing but the handler now
    // keeps the menu from opening.
    Press(MouseButton::Right);
    Release(MouseButton::Right);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(TControl::ContextMenuOwner(), &b);
}

TEST_F(ControlInput, TheCursorFollowsTheControlUnderTheMouse) {
    a.SetCursor(platform::cursor::HandPoint);
    form.SetCursor(platform::cursor::Arrow);
    Move(20, 20);
    EXPECT_EQ(TApplication::Instance().MouseControl(), &a);
    EXPECT_EQ(platform::headless::CursorShapeShown(), platform::cursor::HandPoint);
    Move(150, 80);
    EXPECT_EQ(platform::headless::CursorShapeShown(), platform::cursor::Arrow);
    Move(80, 20); // B sets none: its parent's counts
    EXPECT_EQ(platform::headless::CursorShapeShown(), platform::cursor::Arrow);
    b.SetCursor(platform::cursor::SizeNS);
    EXPECT_EQ(platform::headless::CursorShapeShown(), platform::cursor::SizeNS)
        << "a change of the control under the mouse shows at once";
    a.SetCursor(platform::cursor::Cross);
    EXPECT_EQ(platform::headless::CursorShapeShown(), platform::cursor::SizeNS)
        << "but not of another control";
}

TEST_F(ControlInput, HintTrackingRaisesOnHintOnlyOnAChange) {
    TApplication& application = TApplication::Instance();
    std::vector<std::u16string> hints;
    // The application object is shared by all tests and this handler refers to locals, so it must
    // be cleared before the test returns.
    application.OnHint = [&](TComponent&) { hints.push_back(application.Hint()); };
    a.SetHint(u"|Gain");
    b.SetHint(u"|Dry/Wet");
    b.SetEnabled(false);

    Move(20, 20);
    application.TrackHintUnderCursor();
    application.TrackHintUnderCursor();
    EXPECT_EQ(application.HintControl(), &a);
    Move(80, 20);
    application.TrackHintUnderCursor();
    EXPECT_EQ(hints, (std::vector<std::u16string>{u"|Gain", u"|Dry/Wet"}))
        << "resting on a control sends its text once; a disabled control has its hint too";

    // While a drag holds the mouse, the hint stays.
    Move(20, 20);
    Press(MouseButton::Left);
    Move(80, 20);
    application.TrackHintUnderCursor();
    EXPECT_EQ(application.HintControl(), &b);
    Release(MouseButton::Left);

    // The same text as the current hint, so OnHint is not raised again and the count stays at 2.
    application.SetHint(u"|Dry/Wet");
    EXPECT_EQ(hints.size(), 2u);
    {
        Probe gone(&form, "Gone", log);
        application.SetHintControl(&gone);
    }
    EXPECT_EQ(application.HintControl(), nullptr) << "a freed hint control is forgotten";
    application.OnHint = nullptr;
}

} // namespace
} // namespace varnel
