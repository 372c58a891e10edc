#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace varnel {

class TComponent;
class TDataModule;

// The process-wide list of live data modules and the references of form resources that wait
// for a module of some name to appear. User-interface thread only.

// The first registered module of that name, or null.
TDataModule* FindModule(std::string_view name);

// Called by TDataModule: after loading, and on destruction. Registering binds the waiting
// references to components of the module.
void RegisterModule(TDataModule& module);
void UnregisterModule(TDataModule& module);

// Tells the references of one load apart from those of others.
std::uint64_t NewLoadId();

// A reference of `referrer` to `module.component`, bound once such a module registers.
// `bind` returns false when the component does not fit; the reference then keeps waiting.
// The reference is dropped when the referrer is freed.
using PendingBind = std::function<bool(TComponent& target)>;
void AddPendingReference(std::string module, std::string component, TComponent& referrer,
                         std::uint64_t loadId, PendingBind bind);
// Drops the waiting references that one load queued (the load failed).
void DropPendingReferences(std::uint64_t loadId);
std::size_t PendingReferenceCount();

} // namespace varnel
