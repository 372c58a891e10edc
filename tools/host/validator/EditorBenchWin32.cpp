// The editor bench on Windows: the host's window is a Win32 window, the module's runtime (inside
// the DLL) runs on Win32 too, and frames pass in real time.
#include "EditorBench.h"
#include "Workbench.h"

#include "WindowsApi.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

namespace varnel::validate {

namespace {

constexpr wchar_t kHostClass[] = L"QuillonValidateHost";

HWND AsWindow(platform::WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}

// The host's window each shown editor was put into: the module's own handle of its editor is
// one of its runtime's, which means nothing to Win32.
std::map<const VarnelPlug*, HWND>& ShownInto() {
    static std::map<const VarnelPlug*, HWND> shown;
    return shown;
}

HWND EditorChild(const host::PluginInstance& plug) {
    const auto found = ShownInto().find(plug.Raw());
    return found == ShownInto().end() ? nullptr : GetWindow(found->second, GW_CHILD);
}

} // namespace

void UseEditorRuntime() {
    // The tests run the module's runtime headless, which knows nothing of a host's windows.
    _putenv_s("VARNEL_PLATFORM", "win32");
}

HostWindow::HostWindow(int x, int y, int width, int height) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHostClass;
    RegisterClassW(&windowClass); // fails harmlessly when it is registered already
    const HWND window = CreateWindowExW(0, kHostClass, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x,
                                        y, width, height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        throw std::runtime_error("cannot create the host's window");
    window_ = reinterpret_cast<platform::WindowHandle>(window);
}

HostWindow::~HostWindow() {
    DestroyWindow(AsWindow(window_));
}

bool HostWindow::HasChildren() const {
    return GetWindow(AsWindow(window_), GW_CHILD) != nullptr;
}

// A turn is bounded in time as well: a message here may cost a paint of a real window, and a
// module that posts again for every one handled would otherwise keep the turn going.
void Pump() {
    constexpr int kMessagesPerTurn = 20000;
    constexpr ULONGLONG kTurnMs = 50;
    const ULONGLONG start = GetTickCount64();
    MSG msg;
    for (int i = 0; i < kMessagesPerTurn && GetTickCount64() - start < kTurnMs &&
                    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++i) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool ShowEditor(const host::PluginInstance& plug, platform::WindowHandle window) {
    ShownInto()[plug.Raw()] = AsWindow(window);
    plug.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window));
    Pump();
    return EditorChild(plug) != nullptr;
}

void HideEditor(const host::PluginInstance& plug) {
    plug.Request(VARNEL_REQ_EDITOR, 0, 0);
    Pump();
    ShownInto().erase(plug.Raw());
}

platform::WindowHandle EditorWindow(const host::PluginInstance& plug) {
    return static_cast<platform::WindowHandle>(plug.Raw()->EditorHandle);
}

platform::Rect EditorBounds(const host::PluginInstance& plug) {
    RECT client{};
    if (const HWND editor = EditorChild(plug))
        GetClientRect(editor, &client);
    return {0, 0, client.right - client.left, client.bottom - client.top};
}

void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        Pump();
        Sleep(kFrameMs);
        Pump();
    }
}

// What the module has registered is not visible, so these wait for as long as its animations
// take: a glide of a control the host moved, an opening fade.
bool Settle(int, int) {
    RunFrames(600 / kFrameMs);
    return true;
}

int IdleCallbacksOfShownEditor() {
    RunFrames(1500 / kFrameMs);
    return 0;
}

platform::Census TakeRuntimeCensus() {
    struct Count {
        DWORD process = GetCurrentProcessId();
        int windows = 0;
    } count;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& count = *reinterpret_cast<Count*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != count.process)
                return TRUE;
            ++count.windows;
            EnumChildWindows(
                window,
                [](HWND, LPARAM inner) -> BOOL {
                    ++reinterpret_cast<Count*>(inner)->windows;
                    return TRUE;
                },
                param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    platform::Census census;
    census.windows = count.windows;
    return census;
}

int FrameCallbacks() {
    return 0;
}

std::string Describe(const platform::Census& census) {
    return Format("%d windows of this process (the module's timers and frame callbacks are not "
                  "visible outside its DLL)",
                  census.windows);
}

} // namespace varnel::validate
