/*
 * Puts a data module in the process-wide registry before OnCreate runs and takes it out before
 * OnDestroy.
 */
#include "framework/DataModule.h"

#include "framework/GlobalComponents.h"

namespace varnel {

TDataModule::~TDataModule() {
    UnregisterModule(*this);
    if (OnDestroy)
        OnDestroy(*this);
}

void TDataModule::Loaded() {
    TComponent::Loaded();
    RegisterModule(*this);
    if (OnCreate)
        OnCreate(*this);
}

} // namespace varnel
