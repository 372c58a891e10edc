// The embedding on Linux: the host's X11 window through the runtime, which the module shares.
#include "EditorEmbedding.h"

#include "platform/FrameClock.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varnel::host {

namespace {

// Just an absolute XDG_CONFIG_HOME counts; otherwise it is .config under HOME, or empty when HOME
// is missing or empty as well.
std::string UserSettingsFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

} // namespace

// Points the process at a temporary copy of the user's settings with another Main PPI, leaving the
// user's own file untouched. Zero or less changes nothing.
MainPpiOverride::MainPpiOverride(int ppi) {
    if (ppi <= 0)
        return;
    std::stringstream kept;
    if (const std::string base = UserSettingsFolder(); !base.empty()) {
        std::ifstream user(base + "/Korvane/Shared/General.ini");
        for (std::string line; std::getline(user, line);) {
            if (line.rfind("Main PPI", 0) != 0)
                kept << line << '\n';
        }
    }
    // mkdtemp replaces the X's in place, so this has to be a writable array; each override gets a
    // folder of its own.
    char pattern[] = "/tmp/quillon-editor-XXXXXX";
    if (!mkdtemp(pattern))
        return; // the user's own settings then decide the scale
    folder_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(folder_ / "Korvane/Shared", error);
    std::ofstream(folder_ / "Korvane/Shared/General.ini")
        << kept.str() << "Main PPI=" << ppi << '\n';
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        previous_ = xdg;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    active_ = true;
}

MainPpiOverride::~MainPpiOverride() {
    End();
}

// Each half clears its own condition, so the destructor does nothing more after an early End. A
// failed removal is ignored, leaving the folder behind.
void MainPpiOverride::End() {
    if (active_) {
        if (previous_)
            setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        active_ = false;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

namespace embedding {

void RequireDisplay() {
    if (platform::IsHeadless())
        throw HostError("the editor needs an X display (DISPLAY, VARNEL_PLATFORM=x11)");
}

platform::WindowHandle AttachParent(std::uint64_t nativeId) {
    return platform::AttachForeignWindow(nativeId);
}

void ForgetParent(platform::WindowHandle parent) {
    platform::ForgetForeignWindow(parent);
}

std::uint64_t NativeId(platform::WindowHandle window) {
    return platform::NativeWindowId(window);
}

int Width(platform::WindowHandle window) {
    return platform::GetWindowBounds(window).Width();
}

int Height(platform::WindowHandle window) {
    return platform::GetWindowBounds(window).Height();
}

void Pump() {
    platform::PumpMessages();
}

// IsWindow comes first, so that GetParent is not asked about a window already destroyed.
bool IsChildOf(platform::WindowHandle window, platform::WindowHandle parent) {
    return platform::IsWindow(window) && platform::GetParent(window) == parent;
}

int FrameIntervalMs() {
    // The editor holds the clock already; this reference only reads it.
    platform::FrameClock* clock = platform::AcquireFrameClock();
    // Read before the reference is given back, as the clock is not to be used after that.
    const int interval = clock->TickInterval();
    clock->ReleaseService();
    return interval;
}

// The window procedure answers 0 to every message, so the holder has no behaviour of its own. The
// caller owns it and ends it with DestroyHolder.
platform::WindowHandle CreateHolder() {
    platform::WindowCreateInfo info;
    info.proc = [](void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                   std::intptr_t) -> std::intptr_t { return 0; };
    return platform::CreateWindow(info);
}

void DestroyHolder(platform::WindowHandle holder) {
    platform::DestroyWindow(holder);
}

void Show(platform::WindowHandle window, bool visible) {
    platform::ShowWindow(window, visible);
}

// Asks for mouse capture, not for a pressed button: this is the condition under which
// EditGestures::Tick keeps a gesture open.
bool MouseHeld() {
    return platform::IsMouseCaptured();
}

} // namespace embedding

} // namespace varnel::host
