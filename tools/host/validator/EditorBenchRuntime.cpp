/*
 * Runs editors on the headless platform runtime, with frames passing on a virtual clock instead of
 * in real time. UseEditorRuntime comes first, then a HostWindow supplies the handle that
 * ShowEditor passes to the module. Pump dispatches the queued messages; RunFrames wraps it around
 * each clock step, and Settle repeats that until few enough frame callbacks remain. The callback
 * count is the runtime's, not one editor's, so a caller's idle figure holds only for a comparable
 * set of shown editors.
 */
#include "EditorBench.h"

#include "EditorSession.h"
#include "Workbench.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <stdexcept>

namespace varnel::validate {

void UseEditorRuntime() {
    host::EditorSession::ChooseBackend("headless");
    if (!platform::IsHeadless())
        throw std::runtime_error("the runtime is not on its headless backend");
}

HostWindow::HostWindow(int x, int y, int width, int height) {
    platform::WindowCreateInfo info;
    info.proc = [](void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                   std::intptr_t) -> std::intptr_t { return 0; };
    info.x = x;
    info.y = y;
    info.width = width;
    info.height = height;
    info.visible = true;
    window_ = platform::CreateWindow(info);
    if (window_ == 0)
        throw std::runtime_error("cannot create the host's window");
}

HostWindow::~HostWindow() {
    platform::DestroyWindow(window_);
}

bool HostWindow::HasChildren() const {
    return !platform::GetChildren(window_).empty();
}

void Pump() {
    constexpr int kMessagesPerTurn = 20000;
    platform::Message msg;
    for (int i = 0; i < kMessagesPerTurn && platform::PeekMessage(msg, platform::PeekRemove::Yes);
         ++i) {
        if (msg.message == platform::WM_QUIT) {
            // Taking the quit message removed it from the queue, so it is posted again for a later
            // loop to see.
            platform::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        platform::DispatchMessage(msg);
    }
}

bool ShowEditor(const host::PluginInstance& plug, platform::WindowHandle window) {
    plug.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window));
    // Work the module queued while opening is dispatched before the window is tested.
    Pump();
    return platform::IsWindow(EditorWindow(plug));
}

void HideEditor(const host::PluginInstance& plug) {
    plug.Request(VARNEL_REQ_EDITOR, 0, 0);
    Pump();
}

platform::WindowHandle EditorWindow(const host::PluginInstance& plug) {
    return static_cast<platform::WindowHandle>(plug.Raw()->EditorHandle);
}

platform::Rect EditorBounds(const host::PluginInstance& plug) {
    return platform::GetWindowBounds(EditorWindow(plug));
}

platform::Rect EditorScreenRect(const host::PluginInstance& plug) {
    const platform::WindowHandle editor = EditorWindow(plug);
    const platform::Rect bounds = platform::GetWindowBounds(editor);
    const platform::Point origin = platform::ClientToScreen(editor, {0, 0});
    return {origin.x, origin.y, origin.x + bounds.Width(), origin.y + bounds.Height()};
}

void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        Pump();
        // The first pump handles what was queued before the step, the second what the step itself
        // queued.
        platform::headless::AdvanceClock(kFrameMs);
        Pump();
    }
}

bool Settle(int idleCallbacks, int limitMs) {
    // With the default 10000 ms the callbacks are counted at 0, 16, ... 10000, which is 626 times,
    // before it gives up.
    for (int elapsed = 0; elapsed <= limitMs; elapsed += kFrameMs) {
        Pump();
        if (platform::FrameCallbackCount() <= idleCallbacks)
            return true;
        RunFrames(1);
    }
    return false;
}

int IdleCallbacksOfShownEditor() {
    // Longer than any opening fade or glide of an editor.
    RunFrames(3000 / kFrameMs);
    // Counted after 3000 / 16 = 187 frames, or 2992 ms of virtual time; callers pass it to Settle
    // as the threshold.
    return platform::FrameCallbackCount();
}

platform::Census TakeRuntimeCensus() {
    return platform::TakeCensus();
}

int FrameCallbacks() {
    return platform::FrameCallbackCount();
}

std::string Describe(const platform::Census& census) {
    return Format("%d windows, %d UI timers, %d timer-queue timers, %d frame callbacks",
                  census.windows, census.threadTimers, census.queueTimers, census.frameCallbacks);
}

} // namespace varnel::validate
