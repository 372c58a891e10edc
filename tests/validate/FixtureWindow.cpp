#include "FixtureWindow.h"

#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Window.h"

using namespace varnel::platform;

namespace {

// A host's window that is not one of the runtime's (on Windows, the host's own HWND) is reached
// through a stand-in, as the real module reaches it.
WindowHandle Parent(uintptr_t parent) {
    return parent == 0 || IsWindow(parent) ? parent : AttachForeignWindow(parent);
}

} // namespace

extern "C" {

uintptr_t FixtureCreateWindow(FixtureWindowProc proc, void* context, uintptr_t parent, int width,
                              int height) {
    WindowCreateInfo info;
    info.proc = proc;
    info.context = context;
    info.parent = Parent(parent);
    info.width = width;
    info.height = height;
    info.visible = true;
    return CreateWindow(info);
}

void FixtureDestroyWindow(uintptr_t window) {
    DestroyWindow(window);
}

void FixtureEmbed(uintptr_t window, uintptr_t parent) {
    if (parent == 0)
        ShowWindow(window, false);
    SetParent(window, Parent(parent));
    if (parent != 0)
        ShowWindow(window, true);
}

void FixtureHide(uintptr_t window) {
    ShowWindow(window, false);
}

void FixtureCapture(uintptr_t window, int capture) {
    if (capture)
        SetCapture(window);
    else if (GetCapture() == window)
        ReleaseCapture();
}

int FixturePost(uintptr_t window, uint32_t message) {
    return PostMessage(window, message, 0, 0) ? 1 : 0;
}
}

#ifdef _WIN32
// A DLL linked statically against libstdc++ has an emergency pool for exceptions of its own,
// which the library never frees; without this every load and unload would leak it.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

struct FreeRuntimeAtUnload {
    ~FreeRuntimeAtUnload() { __gnu_cxx::__freeres(); }
} freeRuntimeAtUnload;

} // namespace
#endif
