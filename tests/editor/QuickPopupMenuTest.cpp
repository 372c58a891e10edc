// The popup menu on the headless backend: opening, the ignored first release, keys, choosing,
// closing by a click outside and by deactivation.
#include "MenuFixture.h"

#include "platform/Cursor.h"
#include "platform/Input.h"

namespace varnel::test {
namespace {

using platform::MouseButton;
using platform::headless::MoveMouse;
using platform::headless::PressButton;
using platform::headless::ReleaseButton;

// Drives the popup menu as a user would and checks what it chose, what reached the controls
// beneath and when it closed. RunMenu opens the menu and stays in its modal loop while the
// scripted steps run one by one, so steps look at the open menu and the checks after RunMenu see
// the closed one. RunMenu returns false when the steps ran out and the script had to close the
// menu itself. Clicked items add their captions to the event list, which tests with several cases
// clear or expect to stay empty.
class QuickPopupMenuTest : public MenuFixture {};

// The click that opens a menu ends over it: its release must choose nothing until the
// pointer has really moved.
TEST_F(QuickPopupMenuTest, TheReleaseOfTheOpeningClickIsIgnoredNearTheOpeningPoint) {
    struct Case {
        const char* what;
        bool buttonHeld;
        MouseButton button;
        Point releaseAt; // from the opening point
        bool chosen;
    };
    // An offset of (6, 10) still counts as near the opening point, while 20 px across or 17 px
    // down is far enough. The last row has the near offset too, but chooses, because no button was
    // down when the menu opened.
    const Case cases[] = {
        {"right button, released over Reset close by", true, MouseButton::Right, {6, 10}, false},
        {"right button, moved 20 px first", true, MouseButton::Right, {20, 10}, true},
        {"right button, moved 17 px down first", true, MouseButton::Right, {6, 17}, true},
        {"left button held inside the menu", true, MouseButton::Left, {6, 10}, false},
        {"opened without a button held", false, MouseButton::Left, {6, 10}, true},
    };
    const Point open{200, 150};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        MoveMouse(open);
        // Pressed before the menu exists, this stands for the click that opens it.
        if (c.buttonHeld)
            PressButton(c.button);
        // The form must have handled the press before the menu starts its own loop.
        platform::PumpMessages();
        bool ignoring = false;
        const Point release{open.x + c.releaseAt.x, open.y + c.releaseAt.y};
        const bool closedItself = RunMenu(open, {
                                                    [&] {
                                                        // Has to be read inside the loop, before the pointer
                                                        // moves or the button is released.
                                                        ignoring = menu->IgnoresFirstRelease();
                                                        MoveMouse(release);
                                                    },
                                                    [&] {
                                                        // When the menu opened without a button held, the
                                                        // release needs a press of its own, made over the
                                                        // item.
                                                        if (!c.buttonHeld)
                                                            PressButton(c.button);
                                                        ReleaseButton(c.button);
                                                    },
                                                });
        EXPECT_EQ(ignoring, c.buttonHeld);
        // An ignored release leaves the menu open, so the script closes it and RunMenu returns
        // false. Only a choice closes it earlier.
        EXPECT_EQ(closedItself, c.chosen);
        EXPECT_EQ(events, c.chosen ? std::vector<std::u16string>{u"&Reset"}
                                   : std::vector<std::u16string>{});
        EXPECT_FALSE(menu->Active());
    }
}

// The items are Reset, the separator, One, Two (disabled) and Three, so the keys can stop at just
// three of the five.
TEST_F(QuickPopupMenuTest, UpAndDownWrapAndSkipWhatCannotBeChosen) {
    AddItem(u"One");
    AddItem(u"Two", false);
    AddItem(u"Three");
    struct Case {
        std::vector<int> keys;
        std::u16string hot;
    };
    using namespace platform;
    const Case cases[] = {
        {{}, u"(none)"},
        {{VK_DOWN}, u"&Reset"},
        {{VK_UP}, u"Three"},
        {{VK_DOWN, VK_DOWN}, u"One"},            // over the separator
        {{VK_DOWN, VK_DOWN, VK_DOWN}, u"Three"}, // over the disabled entry
        {{VK_DOWN, VK_UP}, u"Three"},            // Up from Reset wraps
        {{VK_UP, VK_DOWN}, u"&Reset"},           // Down from the last wraps
        {{VK_END, VK_UP, VK_UP}, u"&Reset"},     // back over disabled and line
        {{VK_HOME}, u"&Reset"},
        {{VK_NEXT}, u"Three"},                           // a page stops at the last
        {{VK_DOWN, VK_DOWN, VK_LEFT, VK_RIGHT}, u"One"}, // one column: nowhere to go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        std::u16string hot;
        std::vector<MenuScript::Step> steps;
        // The key is captured by value, because the step runs only in RunMenu, when this loop
        // variable is gone.
        for (int key : c.keys)
            steps.push_back([key] { Key(key); });
        // The hot item is read in a step, as the window exists only while the menu is open. Escape
        // then closes the menu before the steps run out, which is what makes RunMenu return true.
        steps.push_back([&] {
            hot = HotCaption();
            Key(VK_ESCAPE);
        });
        EXPECT_TRUE(RunMenu({200, 150}, steps)) << "Escape closes the menu";
        EXPECT_EQ(hot, c.hot);
        EXPECT_TRUE(events.empty()) << "moving chooses nothing";
    }
}

// "Default value" has no accelerator, and "&Disabled" has D as its own but is disabled. D must
// therefore pass over the disabled item and go by the first letter of the other.
TEST_F(QuickPopupMenuTest, EnterAndAcceleratorsChoose) {
    AddItem(u"Default value");
    AddItem(u"&Learn");
    AddItem(u"&Disabled", false);
    AddItem(u"&2 voices");
    using namespace platform;
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<std::u16string> chosen;
    };
    const Case cases[] = {
        {"R chooses &Reset", {'R'}, {u"&Reset"}},
        {"the accelerator of a later item", {'L'}, {u"&Learn"}},
        {"without accelerator, the first letter", {'D'}, {u"Default value"}},
        {"a disabled item does not answer", {'X'}, {}},
        {"Enter chooses the hot item", {VK_DOWN, VK_DOWN, VK_RETURN}, {u"Default value"}},
        {"Enter with nothing hot", {VK_RETURN}, {}},
        {"a keypad digit is a digit", {0x62}, {u"&2 voices"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list belongs to the fixture and would otherwise still hold the choices of the case
        // before.
        events.clear();
        std::vector<MenuScript::Step> steps;
        for (int key : c.keys)
            steps.push_back([key] { Key(key); });
        // The result is not checked: in the cases that choose nothing the menu stays open until
        // the script closes it.
        RunMenu({200, 150}, steps);
        EXPECT_EQ(events, c.chosen);
        // The flag is never cleared between cases, so one early OnClick fails this check in each
        // case that follows.
        EXPECT_FALSE(clickWhileOpen) << "OnClick ran while the menu was open";
    }
}

// Both Reset and Randomize answer to R. The key then only moves the hot item from one to the next,
// and Enter makes the choice.
TEST_F(QuickPopupMenuTest, TwoItemsWithOneAcceleratorAreStepped) {
    AddItem(u"&Randomize");
    std::u16string first, second;
    RunMenu({200, 150}, {
                            [&] { Key('R'); },
                            [&] {
                                // The effect of a key is read in the next step, after the loop has
                                // had its turn to handle it.
                                first = HotCaption();
                                Key('R');
                            },
                            [&] {
                                second = HotCaption();
                                Key(platform::VK_RETURN);
                            },
                        });
    EXPECT_EQ(first, u"&Reset");
    EXPECT_EQ(second, u"&Randomize");
    EXPECT_EQ(events, std::vector<std::u16string>{u"&Randomize"});
}

TEST_F(QuickPopupMenuTest, TheChosenItemRunsOnlyOnceTheMenuHasClosed) {
    platform::WindowHandle window = 0;
    // The handle is noted on opening, because by the time the item runs the window object can no
    // longer be asked for it.
    menu->OnOpenWindow = [&](TComponent&, TQuickPopupMenuWindow& w) {
        w.HandleNeeded();
        window = w.Handle();
    };
    bool windowGone = false;
    // This handler and the one for closing replace those of the fixture, so that both write into
    // one list and their order can be compared.
    reset->OnClick = [&](TComponent&) {
        clickWhileOpen = menu->Active() || TQuickPopupMenu::OpenMenu() != nullptr;
        // Starts out false, so the check at the end also fails if the item never ran.
        windowGone = !platform::IsWindowVisible(window);
        events.push_back(u"click");
    };
    menu->OnCloseMenu = [&](TComponent&) { events.push_back(u"closed"); };
    RunMenu({200, 150}, {[] { Key('R'); }});
    EXPECT_EQ(events, (std::vector<std::u16string>{u"closed", u"click"}));
    EXPECT_FALSE(clickWhileOpen);
    EXPECT_TRUE(windowGone);
    EXPECT_FALSE(platform::IsWindow(window)) << "the window is freed by the time Popup returns";
}

// The control gets the whole click, press and release, whether the release came before the
// menu had handled the press (a quick click, both queued for the menu) or after it.
TEST_F(QuickPopupMenuTest, AClickOutsideClosesTheMenuAndReachesTheControlThere) {
    struct Case {
        const char* what;
        Point at; // on the form
        TQuickPopupOptions options;
        int pressesOnOther;
    };
    // Keeps the table rows short by turning an option into its bit.
    const auto option = [](TQuickPopupOption o) { return OptionBit(o); };
    // The second control covers 300 to 360 by 200 to 260 on the form, so (330, 230) hits it. The
    // point (200, 250) misses both controls. With poEatClicks the press still closes the menu but
    // goes no further.
    const Case cases[] = {
        {"another control", {330, 230}, 0, 1},
        {"another control, clicks eaten", {330, 230}, option(TQuickPopupOption::poEatClicks), 0},
        {"empty form", {200, 250}, 0, 0},
    };
    int otherReleases = 0;
    other->OnMouseUp = [&](TComponent&, TMouseButton, TShiftState, int, int) { ++otherReleases; };
    for (const bool quick : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (quick ? ", quick click" : ""));
            otherPresses = 0;
            otherReleases = 0;
            menu->SetOptions(c.options);
            // The form stands at (100, 100) on the screen.
            const Point screen{100 + c.at.x, 100 + c.at.y};
            // Set by the second step, which runs only if the menu is still open after the press.
            // True therefore means that the press did not close it.
            bool closedByPress = false;
            RunMenu({150, 150}, {
                                    [&] {
                                        MoveMouse(screen);
                                        PressButton(MouseButton::Left);
                                        // In a quick click the release is already waiting when the
                                        // menu gets to handle the press, and must still end up at
                                        // the control.
                                        if (quick)
                                            ReleaseButton(MouseButton::Left);
                                    },
                                    [&] { closedByPress = true; },
                                });
            // In a slow click the release comes when the menu has gone, and reaches the control by
            // the ordinary way.
            if (!quick)
                ReleaseButton(MouseButton::Left);
            // Lets the form handle whatever the menu has passed on, before the counts are read.
            platform::PumpMessages();
            EXPECT_FALSE(closedByPress) << "the menu should have closed on the press";
            EXPECT_FALSE(menu->Active());
            EXPECT_EQ(otherPresses, c.pressesOnOther);
            // Releases are compared only where the press was to arrive.
            if (c.pressesOnOther > 0) {
                EXPECT_EQ(otherReleases, c.pressesOnOther);
            }
            // A capture left behind would send later mouse input to the wrong window.
            EXPECT_EQ(platform::GetCapture(), 0u) << "nothing holds the mouse after the click";
            EXPECT_TRUE(events.empty());
        }
    }
}

// The knob is the menu's popup component and covers 120 to 160 on the screen both ways, so (140,
// 140) hits it. By default a press on it is not passed on; with poClickAnyOutside it is treated
// like one on another control.
TEST_F(QuickPopupMenuTest, AClickOnTheOpeningControlReachesItWithClickAnyOutside) {
    int knobPresses = 0;
    knob->OnMouseDown = [&](TComponent&, TMouseButton, TShiftState, int, int) { ++knobPresses; };
    for (const bool anyOutside : {false, true}) {
        knobPresses = 0;
        menu->SetOptions(anyOutside ? OptionBit(TQuickPopupOption::poClickAnyOutside) : 0);
        RunMenu({250, 150}, {[] {
                    MoveMouse({140, 140});
                    PressButton(MouseButton::Left);
                }});
        // Ends the click after the menu has returned, so that the next round starts with the
        // button up.
        ReleaseButton(MouseButton::Left);
        platform::PumpMessages();
        EXPECT_EQ(knobPresses, anyOutside ? 1 : 0);
    }
}

TEST_F(QuickPopupMenuTest, DeactivatingTheApplicationClosesTheMenu) {
    // The first step makes Reset hot, so that a closing which also chose the hot item would show
    // up in the events.
    const bool closedItself =
        RunMenu({200, 150}, {[] { Key(platform::VK_DOWN); },
                             [] { platform::headless::SetApplicationActive(false); }});
    // TearDown does not restore this, so it is done here, before the checks.
    platform::headless::SetApplicationActive(true);
    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(events.empty()) << "the hot item is not chosen";
    EXPECT_EQ(TQuickPopupMenu::OpenMenu(), nullptr);
}

TEST_F(QuickPopupMenuTest, OpeningAnotherMenuClosesTheOpenOne) {
    auto second = MakeComponent<TQuickPopupMenu>();
    auto& item = TComponent::Create<TQuickMenuItem>(second->Items());
    item.SetCaption(u"&Second");
    second->Items().Add(item);
    TQuickPopupMenu* openInside = nullptr;
    bool firstClosed = false;
    // Both scripts are registered at once, but each acts only while its own menu is the open one.
    // This one takes over when the second menu opens inside the loop of the first.
    MenuScript inner(*second, form->Handle(), {[&] {
        openInside = TQuickPopupMenu::OpenMenu();
        firstClosed = !menu->Active();
        Key(platform::VK_ESCAPE);
    }});
    // The second menu opens from a message that the first menu's loop dispatches, as from a
    // timer of the editor.
    const auto opener = [](void* context, platform::WindowHandle, std::uint32_t message,
                           std::uintptr_t, std::intptr_t) -> std::intptr_t {
        // The handler captures nothing and gets the menu through its context. Popup returns only
        // when the second menu has closed, so its loop runs nested in the dispatch of this
        // message.
        if (message == platform::WM_USER)
            static_cast<TQuickPopupMenu*>(context)->Popup(300, 300);
        return 0;
    };
    const platform::WindowHandle timer = platform::CreateMessageWindow(opener, second.get());
    // The message is posted, not handled in the step itself, so it is the first menu's loop that
    // dispatches it.
    RunMenu({200, 150}, {[&] { platform::PostMessage(timer, platform::WM_USER, 0, 0); }});
    // The window holds a plain pointer to the second menu and therefore goes before it.
    platform::DestroyWindow(timer);
    EXPECT_EQ(openInside, second.get());
    // Taken from inside the second menu's loop, so the first had closed by then and not merely at
    // the end.
    EXPECT_TRUE(firstClosed);
    EXPECT_FALSE(menu->Active());
    EXPECT_FALSE(second->Active());
}

TEST_F(QuickPopupMenuTest, TheWindowIsAPopupThatLeavesTheFocusAndSitsInTheWorkArea) {
    struct Case {
        Point at;
        bool movedLeft;
        bool movedUp;
    };
    // The work area is 1024 by 740. Opening at x = 1020 leaves 4 pixels to its right edge, and y =
    // 735 leaves 5 to the bottom, so the window has to move. The last point lies outside at the
    // top left.
    const Case cases[] = {
        {{200, 150}, false, false},
        {{1020, 150}, true, false},
        {{200, 735}, false, true},
        {{-50, -50}, false, false},
    };
    for (const Case& c : cases) {
        Rect bounds;
        platform::WindowHandle focus = 0;
        // Bounds and focus are read while the menu is open; afterwards there is no window to ask.
        RunMenu(c.at, {[&] {
                    bounds = menu->Window()->BoundsRect();
                    focus = platform::GetFocus();
                    Key(platform::VK_ESCAPE);
                }});
        EXPECT_EQ(focus, form->Handle()) << "the editor keeps the keyboard";
        EXPECT_GE(bounds.left, kWorkArea.left);
        EXPECT_GE(bounds.top, kWorkArea.top);
        EXPECT_LE(bounds.right, kWorkArea.right);
        EXPECT_LE(bounds.bottom, kWorkArea.bottom);
        // A window that fits starts exactly at the opening point. A negative x is left out, as the
        // window cannot start there.
        if (!c.movedLeft && c.at.x >= 0) {
            EXPECT_EQ(bounds.left, c.at.x);
        }
        if (c.movedLeft) {
            EXPECT_EQ(bounds.right, kWorkArea.right);
        }
        // The window is shifted just far enough to end at 740. Flipped above the point it would
        // end at 735.
        if (c.movedUp) {
            EXPECT_EQ(bounds.bottom, kWorkArea.bottom);
        }
    }
}

TEST_F(QuickPopupMenuTest, AMenuWithoutVisibleItemsDoesNotOpen) {
    reset->SetVisible(false);
    line->SetVisible(false);
    bool opened = false;
    menu->OnOpenWindow = [&](TComponent&, TQuickPopupMenuWindow&) { opened = true; };
    int popups = 0;
    menu->OnPopup = [&](TComponent&) { ++popups; };
    // Called without a script, because Popup has to return by itself when there is nothing to
    // show.
    menu->Popup(200, 150);
    EXPECT_EQ(popups, 1) << "OnPopup may still make items visible";
    EXPECT_FALSE(opened);
    EXPECT_FALSE(menu->Active());
}

TEST_F(QuickPopupMenuTest, ANoCloseItemRunsAtOnceAndTheMenuStaysOpen) {
    // AddItem creates a TQuickMenuItem and returns it as its base, so the cast is valid.
    auto* pin = static_cast<TQuickMenuItem*>(AddItem(u"Pin"));
    pin->SetFlags(FlagBit(TQuickMenuItemFlag::qmfNoClose));
    bool openAfterClick = false;
    Point pinCentre;
    RunMenu({200, 150},
            {[&] {
                 const TQuickPopupMenuWindow& w = *menu->Window();
                 // Pin is the third entry, after Reset and the separator, hence index 2.
                 const Rect r = w.EntryRect(2);
                 pinCentre = w.ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                 MoveMouse(pinCentre);
             },
             [] { PressButton(MouseButton::Left); }, [] { ReleaseButton(MouseButton::Left); },
             [&] {
                 // This step runs only while the menu is open. Had the click closed it, the flag
                 // would have stayed false.
                 openAfterClick = menu->Active();
                 Key(platform::VK_ESCAPE);
             }});
    EXPECT_TRUE(openAfterClick);
    // Exactly one entry: the click ran the item once, and Escape did not choose it again although
    // the pointer was still over it.
    EXPECT_EQ(events, std::vector<std::u16string>{u"Pin"});
}

} // namespace
} // namespace varnel::test
