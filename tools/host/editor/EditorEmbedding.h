#pragma once

#include "MainPpiOverride.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "platform/Types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varnel::host {

// What the embedding needs of the system, one implementation per system: EditorEmbeddingX11.cpp
// through the runtime's X11 backend, EditorEmbeddingWin32.cpp through Win32, where the DLL runs
// a runtime of its own and meets the host only through real windows.
namespace embedding {

// Throws HostError when there is no display to show an editor on.
void RequireDisplay();
// The host's window as a handle the module takes with VARNEL_REQ_EDITOR.
platform::WindowHandle AttachParent(std::uint64_t nativeId);
void ForgetParent(platform::WindowHandle parent);
std::uint64_t NativeId(platform::WindowHandle window);
int Width(platform::WindowHandle window);
int Height(platform::WindowHandle window);
// Dispatches what the thread's queue holds and returns at once.
void Pump();
bool IsChildOf(platform::WindowHandle window, platform::WindowHandle parent);
int FrameIntervalMs();

} // namespace embedding

// The editor of an instance of its own (apart from the one that renders, as the plug-in
// standards keep processing and user interface apart) embedded with VARNEL_REQ_EDITOR into a host's
// native window. Edits in the editor reach the host only through the edit callback; values the
// host sets move the controls without coming back. Every call comes on the host's user-interface
// thread.
class EditorEmbedding {
public:
    using EditCallback = std::function<void(int index, std::int32_t value)>;

    struct Size {
        int width = 0;
        int height = 0;
    };

    // The editor's size at 96 pixels per inch; it grows as a whole with the scale.
    static constexpr Size kDesignSize = {279, 220};

    // parent: the host's window as the system names it (an X11 window id, an HWND). scale: the
    // host's scale factor, 0 for the display's own. Throws HostError when there is no display to
    // show the editor on, or on any failure to load the module from the bundle's folder.
    EditorEmbedding(const std::string& bundleFolder, std::uint64_t parent, double scale,
                    EditCallback onEdit);
    ~EditorEmbedding();
    EditorEmbedding(const EditorEmbedding&) = delete;
    EditorEmbedding& operator=(const EditorEmbedding&) = delete;

    const ParameterCatalog& Catalog() const { return *catalog_; }
    // The editor's own window as the system names it, a child of the host's.
    std::uint64_t NativeWindow() const;
    // In pixels, as the editor has scaled itself to the display.
    Size CurrentSize() const;
    // The editor's width over its width at 96 pixels per inch.
    double Scale() const;

    // Stores the raw value (clamped to the parameter's range) and moves its control; nothing
    // goes back through the edit callback.
    void SetValue(int index, std::int32_t raw) const;
    // Dispatches what the runtime's message loop has queued and returns at once; false once the
    // editor's window is no longer in the host's.
    bool Idle();

    // What a host's run loop needs to call Idle: a descriptor that becomes readable when the
    // runtime has work (none: the runtime keeps it to itself, so Idle runs on the timer alone),
    // and the interval of that timer.
    std::optional<int> EventDescriptor() const { return std::nullopt; }
    int FrameIntervalMs() const;

private:
    void Forward(std::int32_t index, std::int32_t value) const;

    EditCallback onEdit_;
    MainPpiOverride ppi_;
    RuntimeLibrary runtime_;
    ModuleLoader module_;
    TestHost host_;
    std::unique_ptr<PluginInstance> plug_;
    std::optional<ParameterCatalog> catalog_;
    platform::WindowHandle parent_ = 0;
    platform::WindowHandle editor_ = 0;
};

} // namespace varnel::host
