#pragma once

#include "framework/DataModule.h"
#include "framework/PopupMenu.h"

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

    TPopupMenu& WheelMenu() const { return *wheelMenu_; }

    // Handlers bound by name from the resource.
    void SynthResModuleCreate(TComponent& sender);
    void WheelMenuPopup(TComponent& sender);
    void ResetMenuClick(TComponent& sender);
    void EditEventsMenuClick(TComponent& sender);

private:
    // The menu's own items; the host's entries follow them.
    static constexpr int kOwnItems = 2;

    TPopupMenu* wheelMenu_ = nullptr;
};

} // namespace varnel
