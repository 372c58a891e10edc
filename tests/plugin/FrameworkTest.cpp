// The framework level: idle notifications, the editor list and the frame callbacks.
#include "TestHost.h"
#include "platform/FrameClock.h"
#include "platform/Messages.h"
#include "plugin/PlugHelper.h"
#include "plugin/TestPlug.h"
#include "support/AnimationTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

class Framework : public ::testing::Test {
protected:
    void SetUp() override { ModuleLoad(); }
    void TearDown() override { ModuleUnload(); }

    // Gives the loop something to do, so that it becomes idle afterwards.
    static void RunLoopOnce(TTestPlug& plug) {
        plug.HandleParameter(8, 0, VARNEL_PF_STORE);
        platform::PumpMessages();
    }
};

TEST_F(Framework, IdleNotificationsCarryTheFirstLiveInstancesTag) {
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

// Only the registration is checked: the tracking itself does nothing yet.
// FIXME: check that the hint of the control under the mouse reaches the host once it does.
TEST_F(Framework, HintTrackingIsRegisteredWhileAnyEditorIsShown) {
    host::TestHost host;
    auto a = std::make_unique<TTestPlug>(host.Raw(), 1);
    auto b = std::make_unique<TTestPlug>(host.Raw(), 2);
    const int before = FrameCallbacks();

    a->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x10);
    EXPECT_EQ(FrameCallbacks(), before + 2) << "hint tracking and A's frame hook";
    b->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x20);
    EXPECT_EQ(FrameCallbacks(), before + 3);
    a->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
    EXPECT_EQ(FrameCallbacks(), before + 2) << "tracking stays for B";
    b->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
    EXPECT_EQ(FrameCallbacks(), before);

    b->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x20);
    b.reset(); // destroyed while shown
    EXPECT_EQ(FrameCallbacks(), before);
    EXPECT_TRUE(TPlugHelper::Module()->VisibleEditors().empty());
}

TEST_F(Framework, TheHostSetsTheFrameInterval) {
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
