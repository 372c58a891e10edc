// The plug-in helper: idle notifications, the editor list, hint tracking and the frame interval.
#include "plugin/PlugHelper.h"
#include "HostWindow.h"
#include "TestHost.h"
#include "framework/WinControl.h"
#include "platform/Census.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"
#include "plugin/TestPlug.h"
#include "support/AnimationTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace varnel {
namespace {

int IdleRequests(const host::TestHost& host) {
    const auto requests = host.Requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& r) {
        return r.code == VARNEL_HOST_IDLE;
    }));
}

int FrameCallbacks() {
    platform::FrameClock* clock = platform::AcquireFrameClock();
    const int count = clock->CallbackCount();
    clock->ReleaseService();
    return count;
}

class PlugHelper : public ::testing::Test {
protected:
    void SetUp() override { ModuleLoad(); }
    void TearDown() override { ModuleUnload(); }

    // Gives the loop something to do, so that it becomes idle afterwards.
    static void RunLoopOnce(TTestPlug& plug) {
        plug.HandleParameter(param::Relation, 0, VARNEL_PF_STORE);
        platform::PumpMessages();
    }
};

TEST_F(PlugHelper, IdleNotificationsCarryTheFirstLiveInstancesTag) {
    host::TestHost hostA;
    host::TestHost hostB;
    auto a = std::make_unique<TTestPlug>(hostA.Raw(), 1);
    auto b = std::make_unique<TTestPlug>(hostB.Raw(), 2);
    platform::PumpMessages();
    hostA.ClearRecords();
    hostB.ClearRecords();

    RunLoopOnce(*b);
    EXPECT_EQ(IdleRequests(hostA), 1);
    EXPECT_EQ(IdleRequests(hostB), 0);
    EXPECT_EQ(hostA.Requests().back().tag, 1);

    a.reset();
    RunLoopOnce(*b);
    EXPECT_EQ(IdleRequests(hostB), 1);
    EXPECT_EQ(hostB.Requests().back().tag, 2);
}

// The registrations' lifetime; what the tracking does is the next test's. The frame hook only
// follows the frames, and the hint tracking runs while the pointer moves: a shown editor that
// nobody touches keeps the clock asleep.
TEST_F(PlugHelper, AShownEditorAsksForFramesOnlyWhileThePointerMoves) {
    if (!platform::IsHeadless())
        GTEST_SKIP() << "needs synthetic input";
    host::TestHost host;
    auto a = std::make_unique<TTestPlug>(host.Raw(), 1);
    auto b = std::make_unique<TTestPlug>(host.Raw(), 2);
    const int before = FrameCallbacks();
    const auto timers = [] { return platform::TakeCensus().threadTimers; };
    // A window under the pointer, so that moving it gives messages.
    platform::WindowCreateInfo info;
    info.proc = [](void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                   std::intptr_t) -> std::intptr_t { return 0; };
    info.width = 50;
    info.height = 50;
    info.visible = true;
    const platform::WindowHandle under = platform::CreateWindow(info);
    const int timersBefore = timers();

    a->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x10);
    EXPECT_EQ(FrameCallbacks(), before + 1) << "A's frame hook";
    EXPECT_EQ(timers(), timersBefore) << "nothing needs a frame";
    b->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x20);
    EXPECT_EQ(FrameCallbacks(), before + 2);

    TPlugHelper& helper = *TPlugHelper::Module();
    platform::headless::MoveMouse({5, 5});
    platform::PumpMessages();
    EXPECT_TRUE(helper.HintTrackingRuns());
    EXPECT_EQ(FrameCallbacks(), before + 3);
    EXPECT_EQ(timers(), timersBefore + 1) << "the clock runs for the tracking";
    for (int frame = 0; frame < 3; ++frame) {
        platform::headless::AdvanceClock(20);
        platform::PumpMessages();
    }
    EXPECT_FALSE(helper.HintTrackingRuns()) << "a still pointer";
    EXPECT_EQ(FrameCallbacks(), before + 2);
    EXPECT_EQ(timers(), timersBefore);

    a->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
    EXPECT_EQ(FrameCallbacks(), before + 1);
    platform::headless::MoveMouse({6, 6});
    platform::PumpMessages();
    EXPECT_TRUE(helper.HintTrackingRuns()) << "tracking stays for B";
    b->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
    EXPECT_FALSE(helper.HintTrackingRuns());
    EXPECT_EQ(FrameCallbacks(), before);
    platform::headless::MoveMouse({7, 7});
    platform::PumpMessages();
    EXPECT_FALSE(helper.HintTrackingRuns()) << "no editor shown";

    b->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x20);
    b.reset(); // destroyed while shown
    EXPECT_EQ(FrameCallbacks(), before);
    EXPECT_TRUE(TPlugHelper::Module()->VisibleEditors().empty());
    platform::DestroyWindow(under);
}

// The tracking follows the mouse over the shown editors: the hint of the control under it
// reaches the host of the editor that holds the control, once per change.
TEST_F(PlugHelper, TheHintOfTheControlUnderTheMouseReachesItsEditorsHost) {
    if (!platform::IsHeadless())
        GTEST_SKIP() << "needs synthetic input";
    auto texts = [](const host::TestHost& host) {
        std::vector<std::string> out;
        for (const auto& hint : host.Hints())
            out.push_back(hint.text);
        return out;
    };
    // Two host windows side by side on the screen, each holding one editor.
    const platform::WindowHandle windowA = test::CreateHostWindow(0);
    const platform::WindowHandle windowB = test::CreateHostWindow(400);
    host::TestHost hostA;
    host::TestHost hostB;
    auto a = std::make_unique<TTestPlug>(hostA.Raw(), 1);
    auto b = std::make_unique<TTestPlug>(hostB.Raw(), 2);
    a->HandleRequest(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(windowA));
    b->HandleRequest(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(windowB));
    hostA.ClearRecords();
    hostB.ClearRecords();
    const auto hover = [](int x, int y) {
        platform::headless::MoveMouse({x, y});
        platform::headless::AdvanceClock(20);
        platform::PumpMessages();
    };

    hover(250, 120); // A's gain slider: 245, 10 .. 267, 148 on the panel
    hover(252, 125);
    hover(220, 120); // A's dry/wet slider
    EXPECT_EQ(texts(hostA), (std::vector<std::string>{"^b^aGain", "^b^aDry/Wet"}));
    hover(400 + 120, 100 + 90); // B's cutoff knob: 113, 81 .. 153, 121
    EXPECT_EQ(texts(hostB), std::vector<std::string>{"^b^aFilter Cutoff"});

    // A window of the module that is no editor's: its hint goes to the first shown editor.
    TWinControl other;
    other.SetBounds(800, 100, 50, 50);
    other.SetHint(u"|elsewhere");
    other.HandleNeeded();
    hover(810, 110);
    EXPECT_EQ(texts(hostA).back(), "elsewhere");
    EXPECT_EQ(texts(hostB).size(), 1u);
    hover(400 + 120, 100 + 90);
    EXPECT_EQ(texts(hostB).size(), 2u);

    // While a drag holds the mouse the hint stays.
    platform::headless::PressButton(platform::MouseButton::Left);
    const platform::WindowHandle panelB =
        TWinControl::FindControl(platform::WindowFromPoint({400 + 120, 100 + 90}))->Handle();
    platform::SetCapture(panelB);
    hover(400 + 75, 100 + 190); // B's amount knob
    platform::ReleaseCapture();
    platform::headless::ReleaseButton(platform::MouseButton::Left);
    EXPECT_EQ(texts(hostB).size(), 2u);

    a.reset();
    b.reset();
    platform::DestroyWindow(windowA);
    platform::DestroyWindow(windowB);
}

TEST_F(PlugHelper, TheHostSetsTheFrameInterval) {
    host::TestHost host;
    TTestPlug plug(host.Raw(), 1);
    plug.HandleRequest(VARNEL_REQ_FRAME_INTERVAL, 0, 20);
    EXPECT_EQ(support::FrameInterval(), 20);
    plug.HandleRequest(VARNEL_REQ_FRAME_INTERVAL, 0, 0);
    plug.HandleRequest(VARNEL_REQ_FRAME_INTERVAL, 0, -5);
    EXPECT_EQ(support::FrameInterval(), 20) << "no interval of zero or less";
}

} // namespace
} // namespace varnel
