/*
 * Checks the order in which a thread's messages come out, what posts from other threads do, how
 * nested loops, hooks and idle handlers behave, and how windows are stacked, nested and destroyed.
 * Tests post or send to a TestWindow, then take the messages by hand, with TakeAll or with
 * PumpMessages, and compare what arrived. Tests on one thread share its queue, so they end with
 * their messages taken and their hooks and handlers removed.
 */
#include "BlockedLoop.h"
#include "TestWindow.h"

#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnel::platform {
namespace {

using test::TakeAll;
using test::TestWindow;

TEST(MessageQueue, PostedThenPaintThenTimerThenQuit) {
    TestWindow w(0, {0, 0, 10, 10}, true);
    TakeAll(); // the initial paint
    ASSERT_TRUE(SetTimer(w.handle, 7, 5));
    // The headless clock moves only by hand, so the timer of 5 ms is due at once and the test need
    // not wait.
    headless::AdvanceClock(5);
    InvalidateRect(w.handle, nullptr);
    PostMessage(w.handle, WM_USER + 1, 0, 0);
    PostMessage(w.handle, WM_USER + 2, 0, 0);
    // The timer was due and the window invalid before anything was posted, yet the posted messages
    // come first: the kind of message decides, not its age.
    EXPECT_EQ(TakeAll(),
              (std::vector<std::uint32_t>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));

    PostMessage(w.handle, WM_USER + 3, 0, 0);
    PostQuitMessage(4);
    Message msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    // The quit comes out after the message posted before it. GetMessage answers false for it but
    // still fills in the message, with the exit code in wParam.
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
    KillTimer(w.handle, 7);
}

TEST(MessageQueue, PeekWithoutRemovingAndFiltered) {
    TestWindow a;
    TestWindow b;
    PostMessage(a.handle, WM_USER + 1, 11, 0);
    PostMessage(b.handle, WM_USER + 2, 22, 0);
    PostMessage(a.handle, WM_USER + 3, 33, 0);
    Message msg;
    ASSERT_TRUE(PeekMessage(msg, PeekRemove::No));
    ASSERT_TRUE(PeekMessage(msg, PeekRemove::No));
    // Both peeks show the oldest message, and all three are still queued.
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(QueuedMessageCount(), 3);

    // Taking b's message out of order leaves the others in their order.
    ASSERT_TRUE(PeekMessageFiltered(msg, b.handle, 0, 0xFFFFFFFF, PeekRemove::Yes));
    EXPECT_EQ(msg.wParam, 22u);
    // Window and message range must both match. The window a has WM_USER + 1 and + 3 waiting but
    // nothing in between, so the call finds nothing and removes nothing.
    EXPECT_FALSE(PeekMessageFiltered(msg, a.handle, WM_USER + 2, WM_USER + 2, PeekRemove::Yes));
    EXPECT_EQ(TakeAll(), (std::vector<std::uint32_t>{WM_USER + 1, WM_USER + 3}));
}

TEST(MessageQueue, DispatchAndSendReachTheProcedure) {
    TestWindow w;
    // Doubling wParam makes the handler's answer visible to the caller: 21 comes back as 42 from
    // SendMessage, and 5 as 10 from DispatchMessage.
    w.handler = [](const Message& m) { return static_cast<std::intptr_t>(m.wParam * 2); };
    EXPECT_EQ(SendMessage(w.handle, WM_USER, 21, 0), 42);
    PostMessage(w.handle, WM_USER + 1, 5, -9);
    Message msg;
    ASSERT_TRUE(PeekMessage(msg, PeekRemove::Yes));
    EXPECT_EQ(DispatchMessage(msg), 10);
    ASSERT_EQ(w.Only(WM_USER + 1).size(), 1u);
    EXPECT_EQ(w.Only(WM_USER + 1)[0].lParam, -9);

    // A window of another thread is never called from this one.
    std::intptr_t fromOther = -1;
    std::thread([&] { fromOther = SendMessage(w.handle, WM_USER + 2, 1, 0); }).join();
    EXPECT_EQ(fromOther, 0);
    EXPECT_TRUE(w.Only(WM_USER + 2).empty());
}

TEST(MessageQueue, DestroyDropsQueuedMessagesAndHandleStaysDead) {
    TestWindow keep;
    WindowHandle gone = 0;
    {
        TestWindow w;
        gone = w.handle;
        PostMessage(w.handle, WM_USER + 1, 0, 0);
        PostMessage(keep.handle, WM_USER + 2, 0, 0);
        PostMessage(w.handle, WM_USER + 3, 0, 0);
        EXPECT_TRUE(DestroyWindow(w.handle));
        // WM_DESTROY reaches the window inside the call, not through the queue, so it is there as
        // soon as DestroyWindow returns.
        EXPECT_EQ(w.received.back().message, WM_DESTROY);
        EXPECT_FALSE(DestroyWindow(w.handle));
    }
    // The surviving message was queued between two of the destroyed window's, so removal has to
    // pick by window and not cut the queue at one end.
    EXPECT_EQ(TakeAll(), (std::vector<std::uint32_t>{WM_USER + 2}));
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
    // The slot is reused with a new handle, so the old handle never reaches a new window.
    TestWindow next;
    EXPECT_NE(next.handle, gone);
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(0, WM_USER, 0, 0));
}

TEST(MessageQueue, DestroyTakesChildrenParentFirst) {
    std::vector<WindowHandle> order;
    TestWindow parent;
    TestWindow child(parent.handle);
    TestWindow grandchild(child.handle);
    for (TestWindow* w : {&parent, &child, &grandchild}) {
        // All three handlers write to one list, which therefore shows the order across windows.
        w->handler = [&order](const Message& m) {
            if (m.message == WM_DESTROY)
                order.push_back(m.window);
            return std::intptr_t{0};
        };
    }
    PostMessage(grandchild.handle, WM_USER, 0, 0);
    DestroyWindow(parent.handle);
    EXPECT_EQ(order, (std::vector<WindowHandle>{parent.handle, child.handle, grandchild.handle}));
    EXPECT_FALSE(IsWindow(grandchild.handle));
    // Destroying the parent also drops what was queued for a grandchild.
    EXPECT_TRUE(TakeAll().empty());
}

// Eight producers post 160000 messages while this thread takes them. wParam names the producer and
// lParam counts its posts, so a lost, doubled or swapped message shows up as a wrong number.
TEST(MessageQueue, PostsFromManyThreadsAllArriveInPerThreadOrder) {
    TestWindow w;
    constexpr int Threads = 8;
    constexpr int PerThread = 20000; // more than the ring holds, so producers meet a full queue
    std::atomic<int> fullAnswers{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < Threads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                // A refused post is tried again with the same number before the next one, which
                // keeps each producer's sequence whole when the queue is full.
                while (!PostMessage(w.handle, WM_USER, static_cast<std::uintptr_t>(t), i)) {
                    fullAnswers.fetch_add(1, std::memory_order_relaxed);
                    std::this_thread::yield();
                }
            }
        });
    }
    std::vector<std::intptr_t> next(Threads, 0);
    int received = 0;
    bool inOrder = true;
    Message msg;
    // Taking must go on while the producers run, since they wait for room. The count ends the
    // loop, because GetMessage would block once nothing more comes.
    while (received < Threads * PerThread && GetMessage(msg)) {
        ASSERT_EQ(msg.message, WM_USER);
        ASSERT_LT(msg.wParam, static_cast<std::uintptr_t>(Threads));
        // next holds the number expected from each producer. If 2 is due and 3 arrives, inOrder
        // turns false and stays so, even though the expected number then moves on to 4.
        inOrder = inOrder && msg.lParam == next[msg.wParam];
        next[msg.wParam] = msg.lParam + 1;
        ++received;
    }
    for (auto& p : producers)
        p.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, Threads * PerThread);
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST(MessageQueue, FullQueueRefusesThenRecovers) {
    TestWindow w;
    int accepted = 0;
    // The same thread never drains while posting, so the ring fills up.
    while (PostMessage(w.handle, WM_USER, 0, accepted))
        ++accepted;
    EXPECT_GE(accepted, 10000); // at least what a classic window system queues
    Message msg;
    ASSERT_TRUE(PeekMessage(msg, PeekRemove::Yes));
    // The oldest message was kept and the newest refused, so the first one out is number 0.
    EXPECT_EQ(msg.lParam, 0);
    TakeAll();
    // Room made by draining is usable again.
    EXPECT_TRUE(PostMessage(w.handle, WM_USER, 0, 0));
    TakeAll();
}

TEST(MessageQueue, PostFromAnotherThreadWakesABlockedGetMessage) {
    TestWindow w;
    // The post is held back until the loop blocks, so the test covers waking up and not a message
    // that was already there.
    std::thread poster =
        varnel::test::OnceTheLoopBlocks([&] { PostMessage(w.handle, WM_USER + 5, 0, 0); });
    Message msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_USER + 5u);
    poster.join();
}

TEST(MessageQueue, NestedLoopsKeepOrder) {
    TestWindow w;
    std::vector<std::uintptr_t> seen;
    // The handler for 1 runs its own loop, which dispatches 2 inside that call and stops at
    // WM_USER + 1. The outer loop then goes on with 3, so no message is lost or seen twice.
    w.handler = [&](const Message& m) {
        if (m.message != WM_USER)
            return std::intptr_t{0};
        seen.push_back(m.wParam);
        if (m.wParam == 1) {
            // A modal loop, as a popup menu runs: it takes messages until told to stop.
            Message inner;
            while (GetMessage(inner)) {
                if (inner.message == WM_USER + 1)
                    break;
                DispatchMessage(inner);
            }
        }
        return std::intptr_t{0};
    };
    PostMessage(w.handle, WM_USER, 1, 0);
    PostMessage(w.handle, WM_USER, 2, 0);
    PostMessage(w.handle, WM_USER + 1, 0, 0);
    PostMessage(w.handle, WM_USER, 3, 0);
    PumpMessages();
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{1, 2, 3}));
}

TEST(MessageQueue, QuitInsideANestedLoopReachesTheOuterLoop) {
    TestWindow w;
    int outerQuit = -1;
    w.handler = [&](const Message& m) {
        if (m.message == WM_USER) {
            Message inner;
            // The inner loop takes the quit message and ends, with 9 in wParam. As the quit is now
            // used up, the outer loop would wait forever without the new post below.
            while (GetMessage(inner))
                DispatchMessage(inner);
            PostQuitMessage(static_cast<int>(inner.wParam)); // hand it on, as modal loops do
        }
        return std::intptr_t{0};
    };
    PostMessage(w.handle, WM_USER, 0, 0);
    PostQuitMessage(9);
    outerQuit = RunMessageLoop();
    EXPECT_EQ(outerQuit, 9);
}

TEST(MessageQueue, HooksSeeAndConsume) {
    TestWindow w;
    struct Seen {
        std::vector<std::uint32_t> retrieved;
        std::vector<std::uint32_t> called;
    } seen;
    // Runs as a message is taken from the queue. Returning true removes it before it can be
    // dispatched; the pointer to seen comes back as the first argument.
    const HookHandle get = SetThreadHook(
        HookKind::GetMessage,
        [](void* c, const Message& m) {
            static_cast<Seen*>(c)->retrieved.push_back(m.message);
            return m.message == WM_USER + 1; // swallow this one
        },
        &seen);
    // Runs before a window's handler is called, whether the message was dispatched or sent.
    const HookHandle call = SetThreadHook(
        HookKind::CallWindowProc,
        [](void* c, const Message& m) {
            static_cast<Seen*>(c)->called.push_back(m.message);
            return false;
        },
        &seen);
    PostMessage(w.handle, WM_USER + 1, 0, 0);
    PostMessage(w.handle, WM_USER + 2, 0, 0);
    PumpMessages();
    SendMessage(w.handle, WM_USER + 3, 0, 0);
    // WM_USER + 1 is swallowed on retrieval and never gets to the second hook or the window.
    // WM_USER + 2 passes both hooks. WM_USER + 3 is sent, so it skips the queue and meets the
    // second hook only.
    EXPECT_EQ(seen.retrieved, (std::vector<std::uint32_t>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(seen.called, (std::vector<std::uint32_t>{WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(w.MessagesOf(WM_USER, WM_USER + 10),
              (std::vector<std::uint32_t>{WM_USER + 2, WM_USER + 3}));
    EXPECT_TRUE(RemoveThreadHook(get));
    EXPECT_TRUE(RemoveThreadHook(call));
    // A handle works once; removing it again reports failure.
    EXPECT_FALSE(RemoveThreadHook(call));
    PostMessage(w.handle, WM_USER + 1, 0, 0);
    PumpMessages();
    // The message that was swallowed before now arrives, which shows that the hook is really gone.
    EXPECT_EQ(w.Only(WM_USER + 1).size(), 1u);
}

TEST(MessageQueue, IdleHandlersRunWhenTheLoopRunsDry) {
    TestWindow w;
    int idle = 0;
    auto onIdle = [](void* c) { ++*static_cast<int*>(c); };
    ASSERT_TRUE(AddIdleHandler(onIdle, &idle));
    // The same function with the same context is registered just once.
    EXPECT_FALSE(AddIdleHandler(onIdle, &idle));
    PumpMessages();
    const int before = idle; // may be 1 if earlier work of this thread was pending
    PumpMessages();
    EXPECT_EQ(idle, before) << "no work, so the loop did not become idle again";
    PostMessage(w.handle, WM_USER, 0, 0);
    PostMessage(w.handle, WM_USER, 0, 0);
    PumpMessages();
    EXPECT_EQ(idle, before + 1) << "one idle after the batch, not one per message";
    EXPECT_TRUE(RemoveIdleHandler(onIdle, &idle));
    PostMessage(w.handle, WM_USER, 0, 0);
    PumpMessages();
    EXPECT_EQ(idle, before + 1);
}

TEST(MessageQueue, EveryIdleHandlerRunsOnceAndEachLeavesOnItsOwn) {
    TestWindow w;
    std::vector<int> calls;
    // Both registrations use the same function and differ in context alone, so removing one must
    // compare the context as well.
    struct Handler {
        std::vector<int>* calls;
        int id;
        static void Run(void* c) {
            auto* h = static_cast<Handler*>(c);
            h->calls->push_back(h->id);
        }
    } first{&calls, 1}, second{&calls, 2};
    AddIdleHandler(&Handler::Run, &first);
    AddIdleHandler(&Handler::Run, &second);
    PostMessage(w.handle, WM_USER, 0, 0);
    PumpMessages();
    // Handlers run in the order in which they were added.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    RemoveIdleHandler(&Handler::Run, &first);
    PostMessage(w.handle, WM_USER, 0, 0);
    Message msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(calls.size(), 2u) << "not idle while a message is there";
    // GetMessage runs the idle handlers before it would block.
    std::thread poster =
        varnel::test::OnceTheLoopBlocks([&] { PostMessage(w.handle, WM_USER + 1, 0, 0); });
    // The queue is empty now, so the handler still registered runs once more before the wait,
    // which adds the final 2.
    ASSERT_TRUE(GetMessage(msg));
    poster.join();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    RemoveIdleHandler(&Handler::Run, &second);
}

TEST(MessageQueue, WorkLeftByAnIdleHandlerIsDoneBeforeGetMessageSleeps) {
    TestWindow w(0, {0, 0, 4, 4}, true);
    // Takes the window's first paint, so that a later WM_PAINT can come only from the idle
    // handler.
    PumpMessages();
    // This handler makes new work while the loop is about to sleep, so GetMessage must look for
    // messages again after running it.
    auto invalidate = [](void* c) { InvalidateRect(*static_cast<WindowHandle*>(c), nullptr); };
    AddIdleHandler(invalidate, &w.handle);
    PostMessage(w.handle, WM_USER, 0, 0);
    Message msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(GetMessage(msg)) << "would sleep for good with a paint pending";
    EXPECT_EQ(msg.message, WM_PAINT);
    // The context points into w, so the handler has to leave before the window object does.
    RemoveIdleHandler(invalidate, &w.handle);
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStderr) {
    testing::internal::CaptureStderr();
    MessageBox(0, "Quillon", "The font library is missing.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quillon: The font library is missing.\n");
}

TEST(Windows, ParentsChildrenAndZOrder) {
    TestWindow root;
    TestWindow a(root.handle);
    TestWindow b(root.handle);
    TestWindow c(root.handle);
    // Children are listed from the bottom up, with a new one on top. Moving a to the top therefore
    // puts it last, and b at the bottom comes first.
    EXPECT_EQ(GetChildren(root.handle), (std::vector{a.handle, b.handle, c.handle}));
    EXPECT_TRUE(SetZOrder(a.handle, ZOrder::Top));
    EXPECT_TRUE(PlaceAbove(c.handle, b.handle) && SetZOrder(b.handle, ZOrder::Bottom));
    EXPECT_EQ(GetChildren(root.handle), (std::vector{b.handle, c.handle, a.handle}));

    // A window cannot become a child of its own descendant.
    SetParent(a.handle, b.handle);
    // a is now below b, and b below root, so this would close a circle. The call must change
    // nothing: root stays without a parent.
    SetParent(root.handle, a.handle);
    EXPECT_EQ(GetParent(root.handle), 0u);
    EXPECT_EQ(GetParent(a.handle), b.handle);
    EXPECT_EQ(GetChildren(root.handle), (std::vector{b.handle, c.handle}));
    // Parent 0 makes a a top-level window again and takes it off b's list.
    SetParent(a.handle, 0);
    EXPECT_EQ(GetParent(a.handle), 0u);
    EXPECT_TRUE(GetChildren(b.handle).empty());
}

TEST(Windows, HitTestingFollowsStackingAndVisibility) {
    TestWindow lower(0, {0, 0, 100, 100}, true);
    TestWindow upper(0, {50, 50, 150, 150}, true);
    // Its rectangle counts from the parent's corner, which is at 0, 0 here. The point 70, 70 lies
    // in all three windows, so stacking and visibility alone decide who gets it.
    TestWindow inner(lower.handle, {60, 60, 90, 90}, true);
    EXPECT_EQ(WindowFromPoint({70, 70}), upper.handle) << "the later window is on top";
    EXPECT_EQ(WindowFromPoint({20, 20}), lower.handle);
    SetZOrder(lower.handle, ZOrder::Top);
    // Raising the parent lifts its child too, and the child wins over the parent's own area.
    EXPECT_EQ(WindowFromPoint({70, 70}), inner.handle);
    ShowWindow(inner.handle, false);
    EXPECT_EQ(WindowFromPoint({70, 70}), lower.handle);
    ShowWindow(lower.handle, false);
    EXPECT_EQ(WindowFromPoint({70, 70}), upper.handle);
    EXPECT_EQ(WindowFromPoint({500, 500}), 0u);
    // The child's corner at 60, 60 is added, and taken off again below; the conversion works
    // although both windows are hidden by now.
    EXPECT_EQ(ClientToScreen(inner.handle, {1, 2}), (Point{61, 62}));
    EXPECT_EQ(ScreenToClient(inner.handle, {61, 62}), (Point{1, 2}));

    // Windows of a thread that ended are gone, and their parent no longer lists them.
    WindowHandle orphan = 0;
    // The window is created on a thread that ends without destroying it. The join makes sure the
    // thread is over before the checks.
    std::thread([&] {
        WindowCreateInfo info;
        info.parent = upper.handle;
        orphan = CreateWindow(info);
    }).join();
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_TRUE(GetChildren(upper.handle).empty());
}

} // namespace
} // namespace varnel::platform
