#pragma once

#include "Check.h"
#include "PluginInstance.h"
#include "platform/Census.h"
#include "platform/FrameClock.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// Shared pieces of the editor checks: the runtime a host has, its windows, the virtual clock,
// pictures with guard bytes. On Windows the module's runtime is inside it, on Win32; there the
// host's windows are Win32's and time is real, and only what the picture check needs is there.
namespace varnel::validate {

// Puts the runtime on its headless backend (on Windows the module's on Win32); call before
// anything touches the runtime.
void UseEditorRuntime();

// A shown top-level window of the runtime, standing for the host's window an editor embeds into.
class HostWindow {
public:
    HostWindow(int x, int y, int width = 480, int height = 360);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    platform::WindowHandle Handle() const { return window_; }
    bool HasChildren() const;

private:
    platform::WindowHandle window_ = 0;
};

// VARNEL_REQ_EDITOR with the host's window; false when the module then has no editor window.
bool ShowEditor(const host::PluginInstance& plug, platform::WindowHandle window);
void HideEditor(const host::PluginInstance& plug);
platform::WindowHandle EditorWindow(const host::PluginInstance& plug);
// The editor's window: its size, at the origin of the host's window.
platform::Rect EditorBounds(const host::PluginInstance& plug);
// The editor's window in screen coordinates.
platform::Rect EditorScreenRect(const host::PluginInstance& plug);

// Dispatches what is queued, as a host's loop does in one turn: at most a bounded number of
// messages, so that a module posting faster than its editor handles cannot hold the host here.
void Pump();

constexpr int kFrameMs = 16;
// Pumps, moves the virtual clock one frame on and pumps again, `count` times.
void RunFrames(int count);
// Runs frames until no more than `idleCallbacks` frame callbacks are registered; false when
// that does not happen within limitMs of the virtual clock.
bool Settle(int idleCallbacks, int limitMs = 10000);
// The callbacks a freshly shown editor keeps once its opening animations are over.
int IdleCallbacksOfShownEditor();

// What the runtime holds, as far as the host sees it: everything where the runtime is shared.
// On Windows only the Win32 windows of this process (timers and frame callbacks are inside the
// DLL), and Settle waits a fixed time for the animations to end.
platform::Census TakeRuntimeCensus();
int FrameCallbacks();
std::string Describe(const platform::Census& census);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows bottom-up, width x 3 bytes each
};
// VARNEL_REQ_PICTURE for at most the given size into a buffer of exactly that size.
Picture TakePicture(const host::PluginInstance& plug, int maxWidth, int maxHeight);
// VARNEL_REQ_PICTURE at the size of the editor's window.
Picture WholePicture(const host::PluginInstance& plug);
// Where two pictures differ: empty when they are equal.
std::string PictureDifference(const Picture& a, const Picture& b);

// For a module without an editor the editor checks have nothing to look at.
CheckResult NoEditor();

} // namespace varnel::validate
