// Windows: the host's message loop serves the DLL's windows; a message-only window's timer ticks.
#include "ViewTimer.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnel::vst3 {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr const wchar_t* kClassName = L"QuillonVst3ViewTimer";

// Reaches the owning ViewTimer through the window's user data, which holds the address of its
// tick_ and is null until Start stores it.
LRESULT CALLBACK TimerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        if (auto* tick =
                reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            (*tick)();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Asks which module contains TimerProc, so the class and window belong to this DLL and not the
// host's executable. The reference count stays unchanged, so there is nothing to free.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TimerProc), &module);
    return module;
}

} // namespace

bool ViewTimer::RunsWithoutRunLoop() {
    return true;
}

bool ViewTimer::TicksPumpMessages() {
    return false;
}

// GetCapture sees only the calling thread's windows, so this must run on the ui thread.
bool ViewTimer::MouseHeld() {
    return GetCapture() != nullptr;
}

bool ViewTimer::Start(const Handlers&, std::optional<int>, int intervalMs,
                      std::function<void()> tick) {
    Stop();
    const HINSTANCE module = ThisModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TimerProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kClassName;
    // Registered once per process; a second registration fails harmlessly.
    RegisterClassExW(&windowClass);
    HWND window =
        CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (!window)
        return false;
    tick_ = std::move(tick);
    // The window keeps the member's address, so this object must not move; its deleted copy
    // operations prevent that.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tick_));
    SetTimer(window, kTimerId, static_cast<UINT>(intervalMs), nullptr);
    window_ = window;
    return true;
}

void ViewTimer::Stop() {
    if (!window_)
        return;
    HWND window = static_cast<HWND>(window_);
    KillTimer(window, kTimerId);
    // The window goes before tick_ is cleared, so no later WM_TIMER can reach an empty function.
    // DestroyWindow must be called on the thread that created the window.
    DestroyWindow(window);
    window_ = nullptr;
    tick_ = nullptr;
}

} // namespace varnel::vst3
