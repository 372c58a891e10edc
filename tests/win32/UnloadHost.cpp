// A host that unloads the DLL the wrong way, as hosts do when they crash halfway through closing a
// project or are simply careless: FreeLibrary with an instance alive whose editor is shown, once
// with the editor's windows on another thread that keeps dispatching messages to them (timers
// and mouse moves) after the unload, once on the unloading thread itself. Neither may run code
// of the unmapped DLL (the process would crash), and the DLL must say what it ended. Then the
// DLL is loaded again and used properly, which must still work.
//
// Usage: unload_host DLL. Prints one line per case and exits 0 when all of them held.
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

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

int failures = 0;

void Check(bool held, const char* what) {
    std::printf("%s %s\n", held ? "ok  " : "FAIL", what);
    std::fflush(stdout);
    failures += held ? 0 : 1;
}

intptr_t HostRequest(VarnelHost*, intptr_t, int32_t, intptr_t, intptr_t) {
    return 0;
}
void HostParamEdited(VarnelHost*, intptr_t, int32_t, int32_t) {}
void HostHintText(VarnelHost*, intptr_t, const char*) {}
const VarnelHostOps kOperations = {HostRequest, HostParamEdited, HostHintText};

HWND MakeHostWindow() {
    static const ATOM windowClass = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = &DefWindowProcW;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"UnloadHostWindow";
        return RegisterClassExW(&c);
    }();
    return CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(windowClass)),
                           L"Unload host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 50,
                           50, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Dispatches this thread's messages for a while, with mouse moves over the editor's panel, so
// that its window procedure is entered the whole time.
void Pump(DWORD ms, HWND panel) {
    const DWORD start = GetTickCount();
    int x = 0;
    while (GetTickCount() - start < ms) {
        if (panel != nullptr && IsWindow(panel)) {
            x = (x + 7) % 200;
            PostMessageW(panel, WM_MOUSEMOVE, 0, MAKELPARAM(x, 40));
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

int ChildCount(HWND window) {
    int n = 0;
    EnumChildWindows(
        window, [](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count), TRUE; },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

bool Mapped(const std::wstring& name) {
    return GetModuleHandleW(name.c_str()) != nullptr;
}

// What the DLL writes on the C runtime's stderr (the process's one msvcrt) while `step` runs.
template <typename Step> std::string StderrOf(Step step) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("unload-host-" + std::to_string(GetCurrentProcessId()) + ".txt");
    std::fflush(stderr);
    const int saved = _dup(2);
    const int redirected = _wopen(file.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY, 0600);
    _dup2(redirected, 2);
    _close(redirected);
    step();
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove(file);
    std::fputs(text.str().c_str(), stderr);
    return text.str();
}

struct Module {
    HMODULE handle = nullptr;
    VarnelCreatePlugInstanceFn create = nullptr;

    explicit Module(const std::wstring& path) : handle(LoadLibraryW(path.c_str())) {
        if (handle != nullptr)
            create = reinterpret_cast<VarnelCreatePlugInstanceFn>(
                reinterpret_cast<void*>(GetProcAddress(handle, VARNEL_ENTRY_NAME)));
    }
};

struct Editor {
    VarnelHost host{};
    HWND window = nullptr;
    VarnelPlug* plug = nullptr;
    HWND panel = nullptr;

    bool Open(const Module& module) {
        window = MakeHostWindow();
        host.Ops = &kOperations;
        host.AppWindow = reinterpret_cast<intptr_t>(window);
        plug = module.create != nullptr ? module.create(&host, 1) : nullptr;
        if (plug == nullptr)
            return false;
        plug->Ops->HandleRequest(plug, VARNEL_REQ_EDITOR, 0, reinterpret_cast<intptr_t>(window));
        panel = reinterpret_cast<HWND>(plug->EditorHandle);
        return panel != nullptr && ChildCount(window) > 0;
    }
};

// The editor on a thread of the host's own, which keeps dispatching after the unload.
void UnloadWhileAnotherThreadShowsTheEditor(const std::wstring& path, const std::wstring& name) {
    Module module(path);
    if (module.create == nullptr) {
        Check(false, "the DLL loads");
        return;
    }
    std::atomic<int> stage{0}; // 1: editor shown, 2: unloaded, 3: the thread is done
    bool opened = false;
    int childrenLeft = -1;
    std::thread ui([&] {
        Editor editor;
        opened = editor.Open(module);
        stage = 1;
        while (stage.load() < 2)
            Pump(20, editor.panel);
        // The panel's HWND as the thread knew it: a window procedure in the unmapped DLL
        // would crash here.
        Pump(1500, editor.panel);
        childrenLeft = ChildCount(editor.window);
        DestroyWindow(editor.window);
        stage = 3;
    });
    while (stage.load() < 1)
        Sleep(5);
    Sleep(300); // timers and animations running
    const std::string said = StderrOf([&] { FreeLibrary(module.handle); });
    stage = 2;
    ui.join();
    Check(opened, "another thread: the editor is shown in the host's window");
    Check(!Mapped(name), "another thread: the DLL is unmapped by FreeLibrary");
    Check(childrenLeft == 0,
          "another thread: the editor's windows are gone from the host's window");
    Check(said.find("unloaded with 1 instance alive") != std::string::npos,
          "another thread: the DLL says it was unloaded with an instance alive");
    Check(said.find("other thread") != std::string::npos,
          "another thread: the DLL says it closed windows of another thread");
}

// The editor on the unloading thread: its windows go at once.
void UnloadWhileThisThreadShowsTheEditor(const std::wstring& path, const std::wstring& name) {
    Module module(path);
    Editor editor;
    const bool opened = module.create != nullptr && editor.Open(module);
    Pump(300, editor.panel);
    const std::string said = StderrOf([&] { FreeLibrary(module.handle); });
    const bool panelGone = !IsWindow(editor.panel);
    Pump(500, editor.panel);
    Check(opened, "this thread: the editor is shown in the host's window");
    Check(!Mapped(name), "this thread: the DLL is unmapped by FreeLibrary");
    Check(panelGone && ChildCount(editor.window) == 0,
          "this thread: the editor's windows are gone");
    Check(said.find("unloaded with 1 instance alive") != std::string::npos,
          "this thread: the DLL says it was unloaded with an instance alive");
    DestroyWindow(editor.window);
}

// Afterwards the DLL loads and works as usual, and a proper unload says nothing.
void LoadAgainAndCloseProperly(const std::wstring& path, const std::wstring& name) {
    std::string said;
    bool opened = false;
    said = StderrOf([&] {
        Module module(path);
        Editor editor;
        opened = module.create != nullptr && editor.Open(module);
        Pump(300, editor.panel);
        if (editor.plug != nullptr) {
            editor.plug->Ops->HandleRequest(editor.plug, VARNEL_REQ_EDITOR, 0, 0);
            editor.plug->Ops->DestroyInstance(editor.plug);
        }
        DestroyWindow(editor.window);
        FreeLibrary(module.handle);
    });
    Check(opened, "again: the editor is shown after the DLL was loaded again");
    Check(!Mapped(name), "again: the DLL is unmapped by FreeLibrary");
    Check(said.empty(), "again: a proper unload says nothing");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: unload_host DLL\n");
        return 2;
    }
    const std::filesystem::path path = std::filesystem::absolute(argv[1]);
    const std::wstring name = path.filename().wstring();
    UnloadWhileAnotherThreadShowsTheEditor(path.wstring(), name);
    UnloadWhileThisThreadShowsTheEditor(path.wstring(), name);
    LoadAgainAndCloseProperly(path.wstring(), name);
    return failures == 0 ? 0 : 1;
}
