// The editor as a host shows it: embedded into the host's window and back, its picture, and
// the keyboard, wheel and drags that reach it there.
#include "HostWindow.h"
#include "PlugFixture.h"
#include "editor/SynthForm.h"
#include "framework/WinControl.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <cstdint>
#include <vector>

namespace varnel {
namespace {

// Adds host windows and pictures to the plug fixture. Tests embed the editor with Show, act
// through simulated input or Store, pump the messages, and then compare controls, engine, host
// records or picture bytes.
class EditorWindow : public PlugFixture {
protected:
    void SetUp() override {
        PlugFixture::SetUp();
        ASSERT_TRUE(platform::IsHeadless());
    }
    void TearDown() override {
        // The base's part runs first, while the host windows that may still hold the panel exist.
        PlugFixture::TearDown();
        for (platform::WindowHandle w : windows_)
            platform::DestroyWindow(w);
    }

    // A visible top-level window of the host at x, 100 that records the key messages it gets.
    platform::WindowHandle HostWindow(int x) {
        // Captures nothing; the fixture arrives through the context pointer given to
        // CreateHostWindow. Key releases aren't recorded, so one keystroke adds one element.
        const auto recordKeys = [](void* context, platform::WindowHandle, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
            if (message == platform::WM_KEYDOWN)
                static_cast<EditorWindow*>(context)->hostKeys.push_back(static_cast<int>(wParam));
            return 0;
        };
        windows_.push_back(test::CreateHostWindow(x, recordKeys, this));
        return windows_.back();
    }

    // Embeds the panel into the window, or parks it for 0, and handles the messages this leaves
    // behind before the test goes on.
    void Show(platform::WindowHandle window) {
        plug->HandleRequest(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window));
        platform::PumpMessages();
    }
    // Read afresh from the plug's public record, as a host would, so that a test notices if the
    // handle changes between two embeddings.
    platform::WindowHandle Panel() const {
        return static_cast<platform::WindowHandle>(plug->Public()->EditorHandle);
    }
    TCustomSelector* Control(int index) const { return plug->Editor().ControlByTag(index); }

    // A picture of at most w x h; the buffer has room for a guard behind it.
    std::vector<std::uint8_t> Picture(int w, int h, VarnelPictureRequest& request) {
        // Three bytes a pixel and 64 more, all preset to 0xAB, so that a byte written past the
        // picture can be seen.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3 + 64, 0xAB);
        // The last two zeros are the written width and height. They have to be reset when a
        // request is used again, because a record that already has them counts as answered and is
        // left alone.
        request = {pixels.data(), w, h, 0, 0, 0};
        plug->HandleRequest(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
        return pixels;
    }
    // R, G, B of the picture's pixel (x, y), y counted from the top.
    static std::vector<int> Rgb(const std::vector<std::uint8_t>& pixels,
                                const VarnelPictureRequest& r, int x, int y) {
        // Rows run from the bottom up without padding. In a picture of 100 x 100, pixel (1, 1)
        // starts at ((100 - 1 - 1) * 100 + 1) * 3 = 29403.
        const std::size_t at =
            (static_cast<std::size_t>(r.HeightWritten - 1 - y) * r.WidthWritten + x) * 3;
        // The bytes lie in the order blue, green, red.
        return {pixels[at + 2], pixels[at + 1], pixels[at]};
    }

    // Key codes in order of arrival, from any window made by HostWindow.
    std::vector<int> hostKeys;

private:
    // Owned by the fixture: TearDown destroys them, and until then their key handler points back
    // to it.
    std::vector<platform::WindowHandle> windows_;
};

TEST_F(EditorWindow, EmbeddingParkingAndEmbeddingAgainKeepsThePanelAndItsControls) {
    const platform::WindowHandle first = HostWindow(0);
    const platform::WindowHandle second = HostWindow(400);
    Show(first);
    const platform::WindowHandle panel = Panel();
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(platform::GetParent(panel), first);
    EXPECT_TRUE(platform::IsWindowVisible(panel));
    // One value set at the control and one by the host; both must still be there after the panel
    // has been parked and moved to the other window.
    Control(param::FilterCutoff)->ChangeValue(1000, true);
    Store(param::Gain, 40, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);

    Show(0);
    EXPECT_EQ(Panel(), panel) << "the handle stays valid while parked";
    // A parked panel is a child of the editor's own form, and is invisible because that form is.
    EXPECT_EQ(platform::GetParent(panel), plug->Editor().Handle());
    EXPECT_FALSE(platform::IsWindowVisible(panel)) << "the form is never shown";
    EXPECT_TRUE(platform::GetChildren(first).empty());

    Show(second);
    EXPECT_EQ(Panel(), panel);
    EXPECT_EQ(platform::GetParent(panel), second);
    EXPECT_TRUE(platform::IsWindowVisible(panel));
    EXPECT_EQ(Control(param::FilterCutoff)->Value(), 1000);
    EXPECT_EQ(Control(param::Gain)->Value(), 40);
}

// A host's window id is a number of the window system's (a 32-bit HWND, an X11 id): one that
// happens to have the bits of a handle of ours still names the host's window.
TEST_F(EditorWindow, AHostWindowIdWithTheBitsOfOurOwnHandleIsTheHostsWindow) {
    Show(HostWindow(0));
    const platform::WindowHandle panel = Panel();
    for (const platform::WindowHandle ours : {plug->Editor().Handle(), panel}) {
        // Keeps the low 32 bits of a real handle of ours, the hardest case for telling a host's id
        // from it.
        const std::uint64_t hostId = ours & 0xFFFFFFFF;
        Show(static_cast<platform::WindowHandle>(hostId));
        const platform::WindowHandle parent = platform::GetParent(panel);
        EXPECT_NE(parent, plug->Editor().Handle()) << std::hex << ours;
        EXPECT_EQ(platform::NativeWindowId(parent), hostId) << "a foreign window";
        platform::ForgetForeignWindow(parent);
    }
}

TEST_F(EditorWindow, ThePictureIsTheTopLeftCornerWithinTheMaximum) {
    Show(HostWindow(0));
    VarnelPictureRequest request;
    std::vector<std::uint8_t> pixels = Picture(100, 100, request);
    EXPECT_EQ(request.WidthWritten, 100);
    EXPECT_EQ(request.HeightWritten, 100);
    // 100 * 100 * 3 bytes end at index 29999, so 30000 is the first guard byte. With rows from the
    // bottom up, 29999 belongs to the top right pixel.
    EXPECT_EQ(pixels[29999 + 1], 0xAB) << "30000 bytes, not one more";
    EXPECT_NE(pixels[29999], 0xAB);
    EXPECT_EQ(Rgb(pixels, request, 1, 1), (std::vector<int>{89, 90, 90})) << "the panel";
    EXPECT_EQ(Rgb(pixels, request, 99, 58), (std::vector<int>{89, 90, 90}));

    // The maximum exceeds the panel, so the panel's own size is written. Rows are then 279 pixels
    // long and not 400, and the picture ends at byte 279 * 220 * 3 = 184140.
    pixels = Picture(400, 400, request);
    EXPECT_EQ(request.WidthWritten, 279);
    EXPECT_EQ(request.HeightWritten, 220);
    EXPECT_EQ(pixels[279 * 220 * 3], 0xAB);
    EXPECT_EQ(Rgb(pixels, request, 278, 219), (std::vector<int>{89, 90, 90}));
    EXPECT_EQ(Rgb(pixels, request, 106, 100), (std::vector<int>{89, 90, 90}))
        << "between the bevels";

    // A record that was answered already is left alone.
    VarnelPictureRequest again{pixels.data(), 10, 10, 0, 5, 6};
    plug->HandleRequest(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&again));
    EXPECT_EQ(again.WidthWritten, 5);
    EXPECT_EQ(again.HeightWritten, 6);

    Show(0);
    pixels = Picture(50, 50, request);
    EXPECT_EQ(request.WidthWritten, 50) << "a parked editor still has its picture";
    EXPECT_EQ(Rgb(pixels, request, 2, 2), (std::vector<int>{89, 90, 90}));
}

TEST_F(EditorWindow, ThePictureShowsTheFilterPositionBackground) {
    Show(HostWindow(0));
    VarnelPictureRequest request;
    const std::vector<std::uint8_t> pixels = Picture(279, 220, request);
    // FilterPosBtn: 113, 131, 87 x 27; between the cells' captions and below the lamps.
    EXPECT_EQ(Rgb(pixels, request, 113 + 43, 131 + 25), (std::vector<int>{87, 88, 89}));
    EXPECT_EQ(Rgb(pixels, request, 113, 131), (std::vector<int>{118, 119, 120}))
        << "the bevel beneath shows beyond the rounded corner";
}

// Where the layout fixes the colour: each bevel's plate between its controls, and the lamps of
// the filter position, lit for the selected cell and dark for the other.
TEST_F(EditorWindow, ThePictureShowsEachBevelAndTheSelectedLamp) {
    Show(HostWindow(0));
    VarnelPictureRequest request;
    std::vector<std::uint8_t> pixels = Picture(279, 220, request);
    // Points in the panel that no control covers, at least one for each bevel.
    const int bevels[][2] = {{95, 10}, {101, 65}, {110, 60}, {210, 200}, {271, 160}};
    for (const auto& at : bevels)
        EXPECT_EQ(Rgb(pixels, request, at[0], at[1]), (std::vector<int>{118, 119, 120}))
            << at[0] << "," << at[1];
    // The two tests can't both hold for a colour, and one between the limits meets neither, so a
    // half-faded lamp fails as well.
    const auto lit = [](const std::vector<int>& c) { return c[0] > 200 && c[1] < 150; };
    const auto dark = [](const std::vector<int>& c) { return c[0] < 110 && c[1] < 110; };
    // The lamps' middles: 4 px into each 43-px cell, 12 px wide, halfway down.
    const int pre = 113 + 4 + 6, post = 113 + 43 + 4 + 6, y = 131 + 13;
    EXPECT_TRUE(lit(Rgb(pixels, request, pre, y)));
    EXPECT_TRUE(dark(Rgb(pixels, request, post, y)));

    Store(param::FilterPosition, 1, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    // One pump and no waiting: the picture taken next must already show the other lamp lit.
    platform::PumpMessages();
    pixels = Picture(279, 220, request);
    EXPECT_TRUE(dark(Rgb(pixels, request, pre, y)));
    EXPECT_TRUE(lit(Rgb(pixels, request, post, y))) << "the host's change switches at once";
}

TEST_F(EditorWindow, HostAutomationMovesAControlWithoutAnEcho) {
    Show(HostWindow(0));
    host.ClearRecords();
    Store(param::FilterCutoff, 12345, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    // A normalized value is converted to the control's own scale: 65536 / 4 = 16384 arrives as 32.
    Store(param::DryWet, 65536 / 4,
          VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL | VARNEL_PF_NORMALIZED);
    Store(param::FilterPosition, 1, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    EXPECT_EQ(Control(param::FilterCutoff)->Value(), 12345);
    EXPECT_EQ(Control(param::DryWet)->Value(), 32);
    EXPECT_EQ(Control(param::FilterPosition)->Value(), 1);
    EXPECT_FALSE(plug->Editor().FilterPosFading()) << "no fade for the host's change";
    // An echo would be recorded here as an edit, and the host would take its own automation for a
    // change by the user.
    EXPECT_TRUE(host.Edits().empty());
}

// The user turns the relation knob (its OnChange, as a drag step fires it).
TEST_F(EditorWindow, ARelationChosenInTheEditorDisablesTheImpactKnobOnceTheMessageArrives) {
    Show(HostWindow(0));
    host.ClearRecords();
    // The edit reaches the host inside this call, but the impact knob follows only through a
    // posted message. That is why it is still enabled before the pump and disabled after it.
    Control(param::Relation)->ChangeValue(1, true);
    ASSERT_EQ(host.Edits().size(), 1u);
    EXPECT_EQ(host.Edits()[0].index, 8);
    EXPECT_TRUE(Control(param::Impact)->Enabled());
    platform::PumpMessages();
    EXPECT_FALSE(Control(param::Impact)->Enabled());
    EXPECT_EQ(Control(param::Impact)->Value(), 7500) << "the derived impact";
    // The way back takes the same message, so this needs a pump of its own too.
    Control(param::Relation)->ChangeValue(0, true);
    platform::PumpMessages();
    EXPECT_TRUE(Control(param::Impact)->Enabled());
}

TEST_F(EditorWindow, AKeyTheEditorDoesNotUseReachesTheHostsWindow) {
    Show(HostWindow(0));
    platform::SetFocus(Panel());
    platform::headless::PressKey(platform::VK_SPACE);
    platform::headless::ReleaseKey(platform::VK_SPACE);
    platform::PumpMessages();
    EXPECT_EQ(hostKeys, std::vector<int>{platform::VK_SPACE});

    // A key the panel consumes stays in the editor.
    plug->Editor().SynthPanel().OnKeyDown = [](TComponent&, std::uint16_t& key, TShiftState) {
        if (key == 'A')
            key = 0;
    };
    platform::headless::PressKey('A');
    platform::headless::ReleaseKey('A');
    platform::PumpMessages();
    EXPECT_EQ(hostKeys.size(), 1u);
}

TEST_F(EditorWindow, KeysReachAForeignHostWindow) {
    // Not a window made by this test, so the key can be observed only in the platform's list of
    // messages to foreign windows.
    constexpr std::uint64_t kForeignId = 0x4a00007;
    plug->HandleRequest(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(kForeignId));
    platform::SetFocus(Panel());
    (void)platform::headless::TakeForeignMessages();
    platform::headless::PressKey(platform::VK_SPACE);
    platform::PumpMessages();
    // That list was emptied before the key press, so the single message here is the one for the
    // space key. The release follows after the check and isn't counted.
    const std::vector<platform::Message> sent = platform::headless::TakeForeignMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, platform::WM_KEYDOWN);
    EXPECT_EQ(sent[0].wParam, static_cast<std::uintptr_t>(platform::VK_SPACE));
    platform::headless::ReleaseKey(platform::VK_SPACE);
    platform::PumpMessages();
    // Takes the panel out of the foreign window again before the fixture is torn down.
    plug->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
}

TEST_F(EditorWindow, TheWheelGoesToTheControlUnderThePointerAndNotDuringADrag) {
    Show(HostWindow(0));
    std::vector<std::string> wheeled;
    // Both knobs note their own name, so a wheel step that goes to the wrong one is seen and not
    // just missed.
    for (const param::Index index : {param::FilterCutoff, param::FilterResonance}) {
        Control(index)->OnMouseWheel = [&wheeled](TComponent& sender, TShiftState, int delta, Point,
                                                  bool& handled) {
            wheeled.push_back(sender.Name() + " " + std::to_string(delta));
            handled = true;
        };
    }
    platform::SetFocus(Panel()); // the panel has the keyboard, no knob has the focus
    // The host window stands at y 100 and the knob at (113, 81) in the panel; 20 more each way is
    // a point inside the knob.
    platform::headless::MoveMouse({113 + 20, 100 + 81 + 20}); // the cutoff knob
    platform::headless::TurnWheel(120);
    platform::PumpMessages();
    EXPECT_EQ(wheeled, std::vector<std::string>{"FilterCutOffWheel 120"});

    // While another control holds the mouse, the wheel is swallowed.
    Control(param::FilterResonance)->SetMouseCapture(true);
    platform::headless::TurnWheel(-120);
    platform::PumpMessages();
    Control(param::FilterResonance)->SetMouseCapture(false);
    EXPECT_EQ(wheeled.size(), 1u);
}

TEST_F(EditorWindow, TheWheelTurnsAKnobThatHasNoFocus) {
    Show(HostWindow(0));
    platform::SetFocus(Panel());
    platform::headless::MoveMouse({113 + 20, 100 + 81 + 20});
    platform::headless::TurnWheel(120);
    platform::PumpMessages();
    // 32768 is the value the cutoff starts with. Only that it moved is checked, not how far.
    EXPECT_NE(Control(param::FilterCutoff)->Value(), 32768);
}

// Every value step of a drag is one edit for the host, followed by one parameter change.
TEST_F(EditorWindow, DraggingTheGainSliderSendsOneEditPerValueStep) {
    Show(HostWindow(0));
    host.ClearRecords();
    std::vector<std::int32_t> steps;
    // The handler already in place is copied into next before the new one replaces it, and is
    // called from within, so the edits still reach the host while each step is watched.
    Control(param::Gain)->OnChange = [&,
                                      next = Control(param::Gain)->OnChange](TComponent& sender) {
        steps.push_back(Control(param::Gain)->Value());
        // Counted around the call, so the single edit is tied to this very step and not just to
        // the total at the end.
        const std::size_t before = host.Edits().size();
        next(sender);
        EXPECT_EQ(host.Edits().size(), before + 1);
        EXPECT_EQ(plug->ParamValue(param::Gain), Control(param::Gain)->Value())
            << "the engine right after";
    };
    // The slider is at (256, 60) in the panel, and the host window's y of 100 is added.
    platform::headless::MoveMouse({256, 100 + 60});
    platform::headless::PressButton(platform::MouseButton::Left);
    // Ten moves of 3 pixels upwards, 30 in all, each pumped by itself so that the slider sees the
    // way and not only its end.
    for (int dy = 1; dy <= 10; ++dy) {
        platform::headless::MoveMouse({256, 100 + 60 - dy * 3});
        platform::PumpMessages();
    }
    platform::headless::ReleaseButton(platform::MouseButton::Left);
    platform::PumpMessages();
    // Without a single step the comparisons below would hold for two empty lists and show nothing.
    // The equal sizes also keep the index in the loop within both.
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(host.Edits().size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(host.Edits()[i].value, steps[i]);
}

} // namespace
} // namespace varnel
