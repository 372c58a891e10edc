// A small Windows host for the DLL's editor in a real window: it makes a top-level window of
// its own, loads the DLL with LoadLibrary, opens the editor into that window through the binary
// interface and runs an ordinary Win32 message loop, as a workstation does. What a driving
// script needs to know it prints on stdout, one line per fact:
//
//   host <hwnd> <client left> <client top> <client width> <client height>   (screen pixels)
//   child <hwnd> <left> <top> <width> <height> <class>    (a direct child of the host window)
//   editor-handle <value>                                 (the public record's EditorHandle)
//   edit <index> <value>                                  (the plug-in's ParamEdited)
//   popup <hwnd> <left> <top> <width> <height> <topmost>  (a new visible top-level window)
//   popup-gone <hwnd>
//   closed
//
// Usage: embed_host DLL STOPFILE. The host closes the editor and the instance and exits 0 once
// STOPFILE exists, or exits 2 after 60 s so that a broken run cannot hang its script.
#include "varnel/plugin.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchIntervalMs = 20;
constexpr DWORD kGiveUpMs = 60000;
// The host's own colour, so that a screenshot shows where the editor ends.
constexpr COLORREF kHostColour = RGB(30, 40, 120);

void Say(const char* format, auto... values) {
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

const VarnelMenuEntry kMenuEntries[] = {{"Show automation", 0}, {"MIDI learn", 2}};

intptr_t HostRequest(VarnelHost*, intptr_t, int32_t code, intptr_t, intptr_t value) {
    if (code == VARNEL_HOST_MENU_ENTRY && value >= 0 && value < 2)
        return reinterpret_cast<intptr_t>(&kMenuEntries[value]);
    return 0;
}

void HostParamEdited(VarnelHost*, intptr_t, int32_t index, int32_t value) {
    Say("edit %d %d", index, value);
}

void HostHintText(VarnelHost*, intptr_t, const char*) {}

struct Watch {
    HWND host = nullptr;
    DWORD process = 0;
    std::vector<HWND> popups; // the visible top-level windows seen so far
    std::vector<HWND> now;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM data) {
    auto& watch = *reinterpret_cast<Watch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == watch.process && hwnd != watch.host && IsWindowVisible(hwnd))
        watch.now.push_back(hwnd);
    return TRUE;
}

// Reports top-level windows of this process that appeared or went since the last look: the
// editor's menu opens as one.
void LookForPopups(Watch& watch) {
    watch.now.clear();
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&watch));
    for (HWND hwnd : watch.now) {
        if (std::find(watch.popups.begin(), watch.popups.end(), hwnd) != watch.popups.end())
            continue;
        RECT r{};
        GetWindowRect(hwnd, &r);
        const bool topmost = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        Say("popup %p %ld %ld %ld %ld %d", static_cast<void*>(hwnd), r.left, r.top,
            r.right - r.left, r.bottom - r.top, topmost ? 1 : 0);
    }
    for (HWND hwnd : watch.popups) {
        if (std::find(watch.now.begin(), watch.now.end(), hwnd) == watch.now.end())
            Say("popup-gone %p", static_cast<void*>(hwnd));
    }
    watch.popups = watch.now;
}

BOOL CALLBACK ReportChild(HWND hwnd, LPARAM host) {
    if (GetParent(hwnd) != reinterpret_cast<HWND>(host))
        return TRUE; // a grandchild
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(host), reinterpret_cast<POINT*>(&r), 2);
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof name);
    Say("child %p %ld %ld %ld %ld %s", static_cast<void*>(hwnd), r.left, r.top, r.right - r.left,
        r.bottom - r.top, name);
    return TRUE;
}

Watch watch;
std::string stopFile;
DWORD start = 0;
int exitCode = 0;

// The watch runs in the window procedure: while the editor's menu is open, its own loop
// dispatches the host's messages.
LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kWatchTimer) {
        LookForPopups(watch);
        if (GetFileAttributesA(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            PostQuitMessage(0);
        } else if (GetTickCount() - start > kGiveUpMs) {
            std::fprintf(stderr, "embed_host: no stop file after %lu ms\n", kGiveUpMs);
            exitCode = 2;
            PostQuitMessage(0);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeHostWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &HostProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = CreateSolidBrush(kHostColour);
    windowClass.lpszClassName = L"EmbedHostWindow";
    RegisterClassExW(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT frame{0, 0, 320, 260};
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowExW(0, windowClass.lpszClassName, L"Embed host", style | WS_VISIBLE, 100,
                           100, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed_host DLL STOPFILE\n");
        return 1;
    }
    stopFile = argv[2];
    _setmode(_fileno(stdout), _O_BINARY); // lines end in \n alone, for the script's patterns
    const HWND hostWindow = MakeHostWindow();
    if (hostWindow == nullptr) {
        std::fprintf(stderr, "embed_host: no window (%lu)\n", GetLastError());
        return 1;
    }
    const HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::fprintf(stderr, "embed_host: cannot load %s (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    const auto create = reinterpret_cast<VarnelCreatePlugInstanceFn>(
        reinterpret_cast<void*>(GetProcAddress(module, VARNEL_ENTRY_NAME)));
    if (create == nullptr) {
        std::fprintf(stderr, "embed_host: no %s\n", VARNEL_ENTRY_NAME);
        return 1;
    }
    static const VarnelHostOps operations = {HostRequest, HostParamEdited, HostHintText};
    VarnelHost host{};
    host.Ops = &operations;
    host.AppWindow = reinterpret_cast<intptr_t>(hostWindow);
    VarnelPlug* plug = create(&host, 7);
    if (plug == nullptr) {
        std::fprintf(stderr, "embed_host: no instance\n");
        return 1;
    }

    POINT origin{0, 0};
    ClientToScreen(hostWindow, &origin);
    RECT client{};
    GetClientRect(hostWindow, &client);
    Say("host %p %ld %ld %ld %ld", static_cast<void*>(hostWindow), origin.x, origin.y, client.right,
        client.bottom);
    plug->Ops->HandleRequest(plug, VARNEL_REQ_EDITOR, 0, reinterpret_cast<intptr_t>(hostWindow));
    EnumChildWindows(hostWindow, &ReportChild, reinterpret_cast<LPARAM>(hostWindow));
    Say("editor-handle %p", reinterpret_cast<void*>(plug->EditorHandle));

    watch.host = hostWindow;
    watch.process = GetCurrentProcessId();
    LookForPopups(watch);
    start = GetTickCount();
    SetTimer(hostWindow, kWatchTimer, kWatchIntervalMs, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(hostWindow, kWatchTimer);
    plug->Ops->HandleRequest(plug, VARNEL_REQ_EDITOR, 0, 0);
    plug->Ops->DestroyInstance(plug);
    DestroyWindow(hostWindow);
    FreeLibrary(module);
    Say("closed");
    return exitCode;
}
