#pragma once

#include "platform/Window.h"

#include <cstdint>

namespace varnel::test {

// A visible top-level window of the host at (x, 100), 300 x 250, room for the editor as a
// workstation gives it; the procedure sees what reaches the host's window.
inline platform::WindowHandle CreateHostWindow(int x, platform::WindowProc proc = nullptr,
                                               void* context = nullptr) {
    platform::WindowCreateInfo info;
    info.proc = proc != nullptr ? proc
                                : [](void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                                     std::intptr_t) -> std::intptr_t { return 0; };
    info.context = context;
    info.x = x;
    info.y = 100;
    info.width = 300;
    info.height = 250;
    info.visible = true;
    return platform::CreateWindow(info);
}

} // namespace varnel::test
