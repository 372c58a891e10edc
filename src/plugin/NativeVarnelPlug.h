#pragma once

#include "editor/PluginSupportForm.h"
#include "framework/Application.h"
#include "platform/FrameClock.h"
#include "plugin/AudioRenderer.h"
#include "plugin/VarnelPlug.h"

#include <memory>
#include <string>

namespace varnel {

class TControl;

// The framework level: ties an instance to its host, to the application object and to the
// module's instance lists; dispatches requests and handles names and hints.
class TNativeVarnelPlug : public TVarnelPlug {
public:
    TNativeVarnelPlug(VarnelHost* host, std::intptr_t tag);
    ~TNativeVarnelPlug() override;

    // Called once the whole object is built. Until then, destruction also undoes what this
    // instance changed in the module's process-wide state, so a failed construction leaves none.
    void ConstructionFinished() {
        constructed_ = true;
        before_ = {};
    }

    std::intptr_t HandleRequest(std::int32_t code, std::int32_t index,
                                std::intptr_t value) override;
    void ShowHintMessage(std::u16string_view text) override;
    const char16_t* GetNamePath() override;

    // Sends the hint text of ratio value / max ("100%").
    void ShowPercentHint(std::int32_t value, std::int32_t max);

    bool EditorContains(const TControl& control) const;
    void NotifyIdle() const;
    // Closes a context menu open on this editor's controls.
    void CloseEditorMenu() const;

    const TAudioRenderer& Renderer() const { return *renderer_; }

protected:
    TAudioRenderer& MutableRenderer() { return *renderer_; }

    std::unique_ptr<TPluginSupportForm> EditorForm;

    // Puts the editor panel's window into the record. On Windows the module runs a runtime of its
    // own inside the DLL, so a host there can use only the panel's HWND; elsewhere host and module
    // share the runtime, and the record carries its handle.
    void SetEditorWindow(platform::WindowHandle panel);
    // The panel the record names; 0 until the first VARNEL_REQ_EDITOR.
    platform::WindowHandle EditorWindow() const { return EditorHandle() != 0 ? editorWindow_ : 0; }

private:
    platform::WindowHandle editorWindow_ = 0;

    // VARNEL_REQ_PICTURE: the editor's panel with all its controls as 24-bit rows, bottom-up.
    void PaintPicture(VarnelPictureRequest& picture) const;
    platform::FrameCallback AnimationFrameCallback();
    void SetFrameHook(bool on);

    // What construction changed in the process-wide state, for undoing a failed construction.
    struct ProcessStateBefore {
        std::intptr_t mainWindow = 0;
        TNotifyEvent onHint;
        TApplication::HandleQuery onGetMainFormHandle;
    };

    void RestoreProcessState();

    std::unique_ptr<TAudioRenderer> renderer_;
    std::u16string namePath_;
    ProcessStateBefore before_;
    bool constructed_ = false;
};

} // namespace varnel
