#pragma once

#include "editor/EditorPlug.h"
#include "editor/QuickPopupMenu.h"
#include "framework/Color.h"
#include "framework/DataModule.h"

namespace varnel {

// The non-visual components every editor form shares: the value controls' context menu.
// The process holds one, created by the first editor form and freed at module unload.
class TSynthResModule : public TDataModule {
public:
    // Loads the module's resource; once loaded it is found by its name, SynthResModule.
    explicit TSynthResModule(TComponent* owner = nullptr);

    // The process's module, created on the first call.
    static TSynthResModule& Shared();
    // Null until Shared() created it, and again after FreeShared().
    static TSynthResModule* SharedIfCreated();
    static void FreeShared();

    TQuickPopupMenu& WheelMenu() const { return *wheelMenu_; }

    // The colour that the editor's menus and bevels are tinted with: RGB 118, 119, 120.
    static constexpr TColor kMenuTint = 7894902;

    // Handlers bound by name from the resource.
    void SynthResModuleCreate(TComponent& sender);
    void WheelMenuPopup(TComponent& sender);
    void ResetMenuClick(TComponent& sender);
    void EditEventsMenuClick(TComponent& sender);

private:
    // The menu's own items; the host's entries follow them.
    static constexpr int kOwnItems = 2;

    // The instance whose editor holds the control that opened the menu; null when none.
    TEditorPlug* PopupPlug() const;

    TQuickPopupMenu* wheelMenu_ = nullptr;
};

} // namespace varnel
