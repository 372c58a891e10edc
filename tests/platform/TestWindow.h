/*
 * Shared helpers that turn window messages into data a test can compare. TestWindow registers
 * itself as the context of its window, so the static Proc can find the object, record the message
 * and pass it to the handler. TakeAll instead empties the thread's queue without reaching Proc.
 */
#pragma once

#include "platform/Platform.h"

#include <functional>
#include <vector>

namespace varnel::platform::test {

// A window whose procedure records every message and can run a handler for it.
struct TestWindow {
    std::vector<Message> received;
    // May stay empty; the procedure then answers 0.
    std::function<std::intptr_t(const Message&)> handler;
    WindowHandle handle = 0;

    explicit TestWindow(WindowHandle parent = 0, Rect bounds = {0, 0, 100, 100},
                        bool visible = false) {
        WindowCreateInfo info;
        info.proc = &Proc;
        info.context = this;
        info.parent = parent;
        info.x = bounds.left;
        info.y = bounds.top;
        info.width = bounds.Width();
        info.height = bounds.Height();
        info.visible = visible;
        handle = CreateWindow(info);
    }
    ~TestWindow() {
        // A test may have destroyed the window already, directly or through its parent.
        if (IsWindow(handle))
            DestroyWindow(handle);
    }
    // The window keeps a pointer to this object, so a copy would share the handle and destroy it
    // too.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    std::vector<std::uint32_t> MessagesOf(std::uint32_t first, std::uint32_t last) const {
        std::vector<std::uint32_t> out;
        for (const Message& m : received) {
            if (m.message >= first && m.message <= last)
                out.push_back(m.message);
        }
        return out;
    }
    std::vector<Message> Only(std::uint32_t message) const {
        std::vector<Message> out;
        for (const Message& m : received) {
            if (m.message == message)
                out.push_back(m);
        }
        return out;
    }

    static std::intptr_t Proc(void* context, WindowHandle window, std::uint32_t message,
                              std::uintptr_t wParam, std::intptr_t lParam) {
        auto* self = static_cast<TestWindow*>(context);
        const Message msg{window, message, wParam, lParam};
        // Recorded before the handler runs, so messages caused by the handler come later in the
        // list.
        self->received.push_back(msg);
        return self->handler ? self->handler(msg) : 0;
    }
};

// Takes everything queued for this thread, without dispatching, and returns the message numbers.
inline std::vector<std::uint32_t> TakeAll() {
    std::vector<std::uint32_t> out;
    Message msg;
    while (PeekMessage(msg, PeekRemove::Yes)) {
        out.push_back(msg.message);
        // A window with a dirty part keeps asking to be painted. Without validating it, the loop
        // would get WM_PAINT again and again.
        if (msg.message == WM_PAINT)
            ValidateRect(msg.window, nullptr);
    }
    return out;
}

} // namespace varnel::platform::test
