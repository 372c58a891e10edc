// The runtime's queue under a host's own Win32 message loop, while another thread keeps posting
// to one of our windows (a host automating parameters while the editor is shown).
#include "TestEnvironment.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

// After our own headers: <windows.h> defines macros for names that the runtime uses too.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CreateWindow
#undef DestroyWindow
#undef PostMessage

namespace varnel::platform {
namespace {

// Before main, so before the runtime picks its backend on first use: CTest asks for headless.
const bool win32Chosen = [] {
    test::SetEnv("VARNEL_PLATFORM", "win32");
    return true;
}();

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint32_t kRuntimeMessage = 0x8000 + 40;
constexpr UINT kHostThreadMessage = WM_APP + 40;
constexpr UINT_PTR kHostTimer = 7;

struct Received {
    std::uintptr_t next = 0; // the sequence number expected next
    long count = 0;
    long outOfOrder = 0;
};

std::intptr_t CountInOrder(void* context, WindowHandle, std::uint32_t message,
                           std::uintptr_t wParam, std::intptr_t) {
    if (message != kRuntimeMessage)
        return 0;
    auto& received = *static_cast<Received*>(context);
    if (wParam != received.next)
        ++received.outOfOrder;
    received.next = wParam + 1;
    ++received.count;
    return 0;
}

LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The host's loop keeps getting control: its own timer and its own thread messages reach it at
// their pace, not only once the other thread has stopped; every posted message still arrives,
// in order, and a message posted once the flood is over still wakes the thread.
TEST(Win32Pump, TheHostsLoopRunsWhileAnotherThreadKeepsPosting) {
    ASSERT_STREQ(BackendName(), "win32");
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = &HostProcedure;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.lpszClassName = L"VarnelPumpTestHost";
    RegisterClassW(&hostClass);
    const HWND host = CreateWindowExW(0, hostClass.lpszClassName, L"host", WS_OVERLAPPEDWINDOW, 0,
                                      0, 200, 200, nullptr, nullptr, hostClass.hInstance, nullptr);
    ASSERT_NE(host, nullptr);
    Received received;
    WindowCreateInfo info;
    info.proc = &CountInOrder;
    info.context = &received;
    info.width = info.height = 10;
    const WindowHandle window = CreateWindow(info);
    ASSERT_NE(window, 0u);

    // The poster ends by itself too: where the host's loop never gets back, nothing else would
    // stop it.
    constexpr auto kFlood = milliseconds(1500);
    constexpr auto kPosterLimit = milliseconds(4000);
    std::atomic<bool> stop = false;
    std::atomic<std::uintptr_t> posted = 0;
    std::thread poster([&] {
        const auto limit = Clock::now() + kPosterLimit;
        std::uintptr_t sequence = 0;
        while (!stop.load() && Clock::now() < limit) {
            if (PostMessage(window, kRuntimeMessage, sequence, 0))
                posted.store(++sequence);
            else
                std::this_thread::yield(); // the queue is full
        }
    });

    SetTimer(host, kHostTimer, 10, nullptr);
    const DWORD hostThread = GetCurrentThreadId();
    const auto start = Clock::now();
    auto last = start;
    Clock::duration longestGap{};
    int timerTicks = 0;
    int threadMessagesSent = 0;
    int threadMessagesSeen = 0;
    bool flooding = true;
    bool lateMessagePosted = false;
    const auto giveUp = start + milliseconds(10000);
    MSG msg;
    while (Clock::now() < giveUp && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        const auto now = Clock::now();
        if (flooding)
            longestGap = std::max(longestGap, now - last);
        last = now;
        if (msg.hwnd == host && msg.message == WM_TIMER && msg.wParam == kHostTimer) {
            ++timerTicks;
            if (flooding && PostThreadMessageW(hostThread, kHostThreadMessage, 0, 0))
                ++threadMessagesSent;
        } else if (msg.hwnd == nullptr && msg.message == kHostThreadMessage) {
            ++threadMessagesSeen;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (flooding && now - start >= kFlood) {
            flooding = false;
            stop = true;
            poster.join();
        }
        // Once the flood is drained, one more message, from a thread that posts nothing else.
        if (!flooding && !lateMessagePosted && received.count == static_cast<long>(posted.load())) {
            lateMessagePosted = true;
            std::thread([&] { PostMessage(window, kRuntimeMessage, posted.load(), 0); }).join();
        }
        if (lateMessagePosted && received.count > static_cast<long>(posted.load()))
            break;
    }
    if (poster.joinable()) {
        stop = true;
        poster.join();
    }
    KillTimer(host, kHostTimer);

    const auto gapMs = std::chrono::duration_cast<milliseconds>(longestGap).count();
    std::printf("%lu posted, longest wait of the host's loop %lld ms, %d host timer ticks\n",
                static_cast<unsigned long>(posted.load()), static_cast<long long>(gapMs),
                timerTicks);
    EXPECT_LT(gapMs, 500) << "the host's loop waited that long for GetMessage";
    EXPECT_GE(timerTicks, 20) << "host timer ticks during " << kFlood.count() << " ms";
    EXPECT_GE(threadMessagesSent, 20);
    EXPECT_EQ(threadMessagesSeen, threadMessagesSent) << "the host's thread messages";
    EXPECT_GT(posted.load(), 1000u);
    EXPECT_EQ(received.outOfOrder, 0);
    EXPECT_TRUE(lateMessagePosted) << "received " << received.count << " of " << posted.load();
    EXPECT_EQ(received.count, static_cast<long>(posted.load()) + 1)
        << "the message posted after the flood";

    platform::DestroyWindow(window);
    ::DestroyWindow(host);
}

} // namespace
} // namespace varnel::platform
