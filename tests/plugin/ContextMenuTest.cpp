// The value controls' context menu of the effect's editor: opened by a right click on the
// embedded editor, filled with the host's entries, and what its choices send to host and engine.
#include "../editor/MenuFixture.h"
#include "HostWindow.h"
#include "PlugFixture.h"
#include "editor/QuickMenuProp.h"
#include "editor/SynthForm.h"
#include "editor/SynthResModule.h"
#include "framework/Color.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Paint.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varnel {
namespace {

using test::MenuScript;
using Step = MenuScript::Step;
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// Bits of a host entry's flags, so one entry can carry both: kChecked | kDisabled is 3 and shows
// as checked and disabled at once.
constexpr std::int32_t kDisabled = 1;
constexpr std::int32_t kChecked = 2;
// Used to give a parameter its starting value as a host's automation would, in the engine and in
// the control together.
constexpr std::int32_t kAutomation = VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL;

// What a workstation adds for a parameter, one entry checked and one disabled.
const Entries kWorkstationEntries = {{"Show automation", 0},
                                     {"MIDI learn", kChecked},
                                     {"Forget MIDI assignment", kDisabled},
                                     {"Automation write", 0}};

// One instance's editor embedded into a visible window of the host.
struct ShownEditor {
    // The window is made before the body runs, so the request passes a finished handle. The tag
    // comes back in the request records of the host, which is how the tests tell two instances
    // apart.
    ShownEditor(host::TestHost& host, std::intptr_t tag, int x)
        : plug(std::make_unique<TTestPlug>(host.Raw(), tag)), window(test::CreateHostWindow(x)) {
        plug->HandleRequest(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window));
        platform::PumpMessages();
    }
    // Request 0 takes the panel out of the host's window first, then the plug goes, then the
    // window. In another order the window would be destroyed with the panel still inside it.
    ~ShownEditor() {
        plug->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
        plug.reset();
        platform::DestroyWindow(window);
    }
    ShownEditor(const ShownEditor&) = delete;
    ShownEditor& operator=(const ShownEditor&) = delete;

    // The result of ControlByTag is dereferenced unchecked, so the tag must be that of a control
    // of the editor.
    TCustomSelector& Control(int tag) const { return *plug->Editor().ControlByTag(tag); }
    // In screen coordinates, as the simulated mouse takes them, so the point is right for an
    // editor at any x of its host window.
    Point Centre(int tag) const {
        const TCustomSelector& c = Control(tag);
        return c.ClientToScreen({c.Width() / 2, c.Height() / 2});
    }

    std::unique_ptr<TTestPlug> plug;
    platform::WindowHandle window;
};

// Each test loads the module, makes one host and embeds one editor with tag 7. RightClick then
// opens the menu and runs a test's steps while it is open, and the host's records show what the
// plug asked and sent.
class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::IsHeadless());
        platform::headless::SetMonitors({{{0, 0, 1024, 768}, {0, 0, 1024, 740}, 96, true}});
        // Loaded before the first editor is made and unloaded in TearDown after the last one is
        // gone.
        ModuleLoad();
        host.SetMenuEntries(kWorkstationEntries);
        editor = std::make_unique<ShownEditor>(host, 7, 0);
        platform::SetFocus(editor->plug->Editor().SynthPanel().Handle());
    }
    // Menus close while the editor they belong to still exists, and the editor goes before the
    // module does. The pump then handles what is still queued, and the pointer returns to the
    // corner so that the next test doesn't start over a control.
    void TearDown() override {
        TQuickPopupMenu::CloseAllMenus();
        editor.reset();
        ModuleUnload();
        platform::PumpMessages();
        platform::headless::MoveMouse({0, 0});
    }

    // One menu object serves the editors of both instances in the test with two hosts. The tag of
    // its root item names the control it was opened for.
    static TQuickPopupMenu& Menu() { return TSynthResModule::Shared().WheelMenu(); }

    // Right-clicks the control as a user does and runs the steps inside the menu's loop; false
    // when the menu did not open or closed before the last step. A menu still open after it is
    // closed.
    static bool RightClick(const ShownEditor& on, int tag, std::vector<Step> steps) {
        // Taken before the steps are moved into the script, after which the vector's size can't be
        // relied on.
        const std::size_t count = steps.size();
        // Must exist before the click: the menu runs a loop of its own, and control returns here
        // only when that has ended. Steps may therefore capture a test's locals by reference, but
        // whatever they read from the menu window has to be copied out.
        MenuScript script(Menu(), on.window, std::move(steps));
        platform::headless::MoveMouse(on.Centre(tag));
        platform::headless::PressButton(platform::MouseButton::Right);
        platform::headless::ReleaseButton(platform::MouseButton::Right);
        platform::PumpMessages();
        return script.StepsRun() == count;
    }
    // A host code for the open menu (VARNEL_REQ_MENU_KEY).
    Step HostKey(std::int32_t code, std::intptr_t amount = 1) const {
        // As the tests use them, code 0 moves the hot item by amount, down for 1 and up for -1,
        // and code 10 runs it. The request goes through the first instance's plug, so these steps
        // suit menus opened on that editor.
        return [this, code, amount] {
            editor->plug->HandleRequest(VARNEL_REQ_MENU_KEY, code, amount);
        };
    }
    // The user's keyboard, in contrast to HostKey: the key takes the way of window messages and
    // not that of a host request.
    static Step Key(int vk) {
        return [vk] {
            platform::headless::PressKey(vk);
            platform::headless::ReleaseKey(vk);
        };
    }
    // Without a window or a hot item the result is a text no entry has, so a comparison fails
    // readably instead of following a null pointer. The caption keeps its ampersand, as in
    // "&Reset".
    static std::u16string HotCaption() {
        const TQuickPopupMenuWindow* window = Menu().Window();
        const TMenuItem* hot = window ? window->HotItem() : nullptr;
        return hot ? hot->Caption() : u"(none)";
    }
    // The menu's requests a host received (18 asks for an entry, 0 runs one), as (tag, code,
    // index, value).
    static std::vector<std::vector<std::intptr_t>> MenuRequests(const host::TestHost& from) {
        std::vector<std::vector<std::intptr_t>> calls;
        // The constant named for the editor request is 0, and towards the host the same number
        // runs an entry. Records of any other code are left out, so an expected list holds menu
        // traffic alone.
        for (const host::RequestRecord& r : from.Requests())
            if (r.code == VARNEL_HOST_MENU_ENTRY || r.code == VARNEL_REQ_EDITOR)
                calls.push_back({r.tag, r.code, r.index, r.value});
        return calls;
    }
    // Each edit as (index, value) in the order the host received them, so that a test can write
    // its expectation as nested braces.
    std::vector<std::vector<std::int32_t>> Edits() const {
        std::vector<std::vector<std::int32_t>> edits;
        for (const host::EditRecord& e : host.Edits())
            edits.push_back({e.index, e.value});
        return edits;
    }

    // Declared before the editor, and so destroyed after it, because the plug is built on
    // host.Raw().
    host::TestHost host;
    std::unique_ptr<ShownEditor> editor;
};

TEST_F(ContextMenu, HostEntriesAreAskedUntilNoneAndShownWithTheirFlags) {
    struct Shown {
        std::u16string caption;
        bool enabled, checked;
        bool operator==(const Shown&) const = default;
    };
    struct Case {
        int tag;
        Entries entries;
        std::vector<Shown> shown; // the items of the open window, in order
    };
    // The order matters: the case without host entries comes last, so that entries left over from
    // the earlier popups would show up in it.
    const Case cases[] = {
        {0,
         kWorkstationEntries,
         {{u"&Reset", true, false},
          {u"Show automation", true, false},
          {u"MIDI learn", true, true},
          {u"Forget MIDI assignment", false, false},
          {u"Automation write", true, false}}},
        {6,
         {{"Locked", kChecked | kDisabled}},
         {{u"&Reset", true, false}, {u"Locked", false, true}}},
        {3, {}, {{u"&Reset", true, false}}}, // stale entries of the last popup are gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Set before the click, since the plug asks for the entries when the menu opens. Clearing
        // the records drops the requests of the previous case.
        host.SetMenuEntries(c.entries);
        host.ClearRecords();
        std::vector<Shown> shown;
        std::int32_t rootTag = -1;
        EXPECT_TRUE(RightClick(*editor, c.tag, {[&] {
            rootTag = Menu().Items().Tag();
            for (const TMenuEntryLayout& e : Menu().Window()->Entries())
                shown.push_back({e.item->Caption(), e.item->Enabled(), e.item->Checked()});
        }}));
        EXPECT_EQ(rootTag, c.tag);
        EXPECT_EQ(shown, c.shown) << "the separator is hidden";
        std::vector<std::vector<std::intptr_t>> asked;
        // One request more than there are entries: four entries give the numbers 0 to 4, and an
        // empty list still gives number 0.
        for (std::size_t n = 0; n <= c.entries.size(); ++n)
            asked.push_back({7, VARNEL_HOST_MENU_ENTRY, c.tag, static_cast<std::intptr_t>(n)});
        EXPECT_EQ(MenuRequests(host), asked) << "entries 0, 1, ... until the host answers none";
    }
}

// The choice runs once the menu has closed: at the close the control still shows its old value.
TEST_F(ContextMenu, ResetGivesTheDefaultToHostAndEngineAfterTheMenuHasClosed) {
    // The control starts at from and must stand at to after the steps in choose; edits is what the
    // host may hear of it, which is nothing for a parameter without a default.
    struct Case {
        int tag;
        std::int32_t from, to;
        std::vector<Step> choose;
        std::vector<std::vector<std::int32_t>> edits;
    };
    const Case cases[] = {
        {param::Gain, 40, 127, {Key('R')}, {{param::Gain, 127}}},
        {param::FilterOn, 1, 0, {HostKey(0), HostKey(10)}, {{param::FilterOn, 0}}},
        {param::FilterPosition, 1, 1, {HostKey(0), HostKey(10)}, {}}, // no default
        {param::FilterCutoff,
         1000,
         32768,
         {HostKey(13), HostKey(41), HostKey(10)}, // up wraps
         {{param::FilterCutoff, 32768}}},
    };
    // No case starts from -1, so a close handler that never ran fails the first comparison.
    std::int32_t atClose = -1;
    int closingTag = 0;
    Menu().OnCloseMenu = [&](TComponent&) { atClose = editor->Control(closingTag).Value(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Puts control and engine on the starting value. The records are cleared after it, so only
        // edits caused by the menu are compared.
        editor->plug->HandleParameter(c.tag, c.from, kAutomation);
        host.ClearRecords();
        closingTag = c.tag;
        EXPECT_TRUE(RightClick(*editor, c.tag, c.choose));
        EXPECT_EQ(atClose, c.from);
        EXPECT_EQ(editor->Control(c.tag).Value(), c.to);
        EXPECT_EQ(editor->plug->ParamValue(c.tag), c.to) << "the engine";
        EXPECT_EQ(Edits(), c.edits) << "the host";
    }
    // The handler refers to locals of this test, while the menu lives on in the shared module and
    // is closed again in TearDown.
    Menu().OnCloseMenu = nullptr;
    EXPECT_FLOAT_EQ(editor->plug->Variables().GainFactor.load(), 1.0f) << "gain 127 is unity";
}

// Four moves down go Reset, "Show automation", "MIDI learn" and then "Automation write", because
// the disabled "Forget MIDI assignment" between the last two is passed over.
TEST_F(ContextMenu, KeysWalkFromResetOverTheHostEntriesSkippingDisabledOnes) {
    struct Case {
        std::vector<Step> keys;
        std::u16string hot;
    };
    const Case cases[] = {
        {{HostKey(0)}, u"&Reset"},
        {{HostKey(0), HostKey(0)}, u"Show automation"},
        {{HostKey(0), HostKey(0), HostKey(0), HostKey(0)}, u"Automation write"},
        {{HostKey(0), HostKey(0, -1)}, u"Automation write"}, // Up from Reset wraps
        {{Key(platform::VK_DOWN), Key(platform::VK_UP)}, u"Automation write"},
    };
    for (const Case& c : cases) {
        std::vector<Step> steps = c.keys;
        std::u16string hot;
        // Added last, so it reads the hot item after all the keys but while the menu window still
        // exists.
        steps.push_back([&] { hot = HotCaption(); });
        EXPECT_TRUE(RightClick(*editor, 6, steps));
        EXPECT_EQ(hot, c.hot);
    }
    EXPECT_TRUE(Edits().empty());
}

TEST_F(ContextMenu, AHostEntrySendsCodeZeroWithTheTagAndEntryNumberOfItsOwnInstance) {
    const Entries entries = {{"Show automation", 0}, {"MIDI learn", kChecked}, {"Clear", 0}};
    host.SetMenuEntries(entries);
    host::TestHost secondHost;
    secondHost.SetMenuEntries(entries);
    // Placed at x 400, beside the first editor, so that the right click lands on the second one's
    // knob. It is declared after its host and so is destroyed before it.
    const ShownEditor second(secondHost, 8, 400);
    // Drops the requests that merely ask for entries and keeps those that run one.
    const auto ran = [](const host::TestHost& h) {
        std::vector<std::vector<std::intptr_t>> calls = MenuRequests(h);
        std::erase_if(calls, [](const auto& call) { return call[1] != VARNEL_REQ_EDITOR; });
        return calls;
    };

    // The third host entry of the cutoff knob, by the host's keys.
    host.ClearRecords();
    // The first move makes Reset hot and the next three reach "Clear", which is number 2 for the
    // host because Reset isn't counted: tag 7, code 0, control 6, entry 2.
    EXPECT_TRUE(
        RightClick(*editor, 6, {HostKey(0), HostKey(0), HostKey(0), HostKey(0), HostKey(10)}));
    EXPECT_EQ(ran(host), (std::vector<std::vector<std::intptr_t>>{{7, 0, 6, 2}}));

    // The second entry of the second instance's Preserve knob, by a click.
    host.ClearRecords();
    // Filled by the first step and read by the second; both capture it by reference, since the
    // place is known only once the menu is open.
    Point at;
    EXPECT_TRUE(RightClick(
        second, 10,
        {[&] {
             TQuickPopupMenuWindow& window = *Menu().Window();
             // Entry 0 of the window is Reset, so entry 2 is "MIDI learn", the host's number 1.
             const Rect r = window.EntryRect(2);
             at = window.ClientToScreen({r.left + r.Width() / 2, r.top + r.Height() / 2});
         },
         [&] { platform::headless::Click(platform::MouseButton::Left, at); }}));
    EXPECT_EQ(ran(secondHost), (std::vector<std::vector<std::intptr_t>>{{8, 0, 10, 1}}));
    for (const auto& call : MenuRequests(secondHost))
        EXPECT_EQ(call[0], 8) << "the second instance asks with its own tag";
    EXPECT_TRUE(MenuRequests(host).empty()) << "the first instance's host hears nothing of it";
}

TEST_F(ContextMenu, AClickOutsideClosesTheMenuAndReachesThatControl) {
    int presses = 0;
    editor->Control(param::Gain).OnMouseDown = [&](TComponent&, TMouseButton, TShiftState, int,
                                                   int) { ++presses; };
    // Worked out before the menu opens; the step then clicks there while the menu is up.
    const Point gain = editor->Centre(param::Gain);
    EXPECT_TRUE(RightClick(
        *editor, 6, {[&] { platform::headless::Click(platform::MouseButton::Left, gain); }}));
    EXPECT_EQ(TQuickPopupMenu::OpenMenu(), nullptr);
    // Lets a press that is still queued reach the control. Exactly one is expected: the click is
    // neither swallowed by the closing menu nor delivered twice.
    platform::PumpMessages();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(Edits().empty()) << "nothing was chosen";
}

TEST_F(ContextMenu, SwitchingToAnotherApplicationClosesTheMenu) {
    EXPECT_TRUE(RightClick(*editor, 6,
                           {HostKey(0), [] { platform::headless::SetApplicationActive(false); }}));
    // The active state belongs to the simulated platform and not to this fixture, so it is put
    // back here for the tests that follow.
    platform::headless::SetApplicationActive(true);
    EXPECT_EQ(TQuickPopupMenu::OpenMenu(), nullptr);
    EXPECT_TRUE(Edits().empty());
}

// The module tints every menu of the process: the window shows a neutral light grey.
TEST_F(ContextMenu, TheMenuIsTintedNeutralGrey) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(RightClick(*editor, 6, {[&] {
        // Paints at once, so that the pixels read next are those of the finished menu. They are
        // copied out here because the window is gone when RightClick returns.
        platform::UpdateWindow(Menu().Window()->Handle());
        pixels = platform::ReadWindowPixels(Menu().Window()->Handle(), w, h);
    }}));
    // Both stay 0 when the step didn't run, and the row h - 4 read below would then lie before the
    // buffer.
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    const TColor background = TQuickMenuProp::Shared().background;
    const int r = background & 0xFF, g = (background >> 8) & 0xFF, b = (background >> 16) & 0xFF;
    EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 2) << r << ", " << g << ", " << b;
    // Lightness is the mean of the largest and smallest channel: (199 + 185) / 2 = 192. The check
    // above allows a spread of 2 between the channels, which is what makes the colour a grey.
    EXPECT_NEAR((std::max({r, g, b}) + std::min({r, g, b})) / 2, 192, 1)
        << "the lightness of RGB 185, 194, 199";
    // Below the last item, inside the border: the background alone.
    const std::uint32_t p = pixels[static_cast<std::size_t>(h - 4) * w + w / 2] & 0xFFFFFF;
    // TColor has red in its lowest byte, a window pixel has blue there, so the channels are put
    // together in reverse for the comparison.
    EXPECT_EQ(p, static_cast<std::uint32_t>(b | g << 8 | r << 16));
}

} // namespace
} // namespace varnel
