#pragma once

#include "framework/Component.h"

#include <functional>

namespace varnel {

// A non-visual component that owns components, such as the editor's context menu. Once loaded
// it can be found process-wide by its Name (FindModule), until it is destroyed.
class TDataModule : public TComponent {
public:
    using NotifyEvent = std::function<void(TComponent& sender)>;

    explicit TDataModule(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataModule() override;

    // Registers the module by its Name, which binds references that waited for it, then
    // runs OnCreate. A module built in code calls this itself once its components exist.
    void Loaded() override;

    NotifyEvent OnCreate;
    NotifyEvent OnDestroy;
};

} // namespace varnel
