/*
 * Keeps the list of registered modules and the references waiting for one, all in a single Globals
 * object. AddPendingReference queues a reference, and RegisterModule later tries the queue against
 * the new module, binding what fits and putting the rest back. An entry also leaves the queue when
 * its referrer is freed or its load is dropped.
 */
#include "framework/GlobalComponents.h"

#include "framework/DataModule.h"

#include <algorithm>
#include <vector>

namespace varnel {

namespace {

// The referrer is a plain pointer; the free notification requested in AddPendingReference is what
// removes the entry before it can dangle.
struct PendingReference {
    std::string module;
    std::string component;
    TComponent* referrer = nullptr;
    std::uint64_t loadId = 0;
    PendingBind bind;
};

// Learns of freed referrers through free notification and forgets their references.
class PendingWatcher : public TComponent {
public:
    std::vector<PendingReference> pending;

    void Notification(TComponent& component, Operation operation) override {
        if (operation != Operation::Remove)
            return;
        std::erase_if(pending, [&](const PendingReference& p) { return p.referrer == &component; });
    }

    // Call this after the entries are removed from pending: it ends the free notification only
    // when the referrer has no other reference waiting.
    void Forget(TComponent& referrer) {
        const bool stillWaiting = std::any_of(
            pending.begin(), pending.end(), [&](const auto& p) { return p.referrer == &referrer; });
        if (!stillWaiting)
            referrer.RemoveFreeNotification(*this);
    }
};

struct Globals {
    std::vector<TDataModule*> modules;
    std::uint64_t lastLoadId = 0;
    PendingWatcher watcher;
};

// Whoever frees modules from a static destructor uses this list before that destructor's
// object is made, so that the list is destroyed after it.
Globals& TheGlobals() {
    static Globals globals;
    return globals;
}

} // namespace

TDataModule* FindModule(std::string_view name) {
    for (TDataModule* module : TheGlobals().modules) {
        if (module->Name() == name)
            return module;
    }
    return nullptr;
}

void RegisterModule(TDataModule& module) {
    Globals& g = TheGlobals();
    if (std::find(g.modules.begin(), g.modules.end(), &module) == g.modules.end())
        g.modules.push_back(&module);
    // A bind may free or load components, so work on what is waiting right now.
    std::vector<PendingReference> waiting;
    std::swap(waiting, g.watcher.pending);
    std::vector<TComponent*> bound;
    for (PendingReference& p : waiting) {
        // Another module's name or an absent component gives null, and the entry goes back to the
        // queue just as when bind refuses the target.
        TComponent* target =
            p.module == module.Name() ? module.FindComponent(p.component) : nullptr;
        if (target && p.bind(*target))
            bound.push_back(p.referrer);
        else
            g.watcher.pending.push_back(std::move(p));
    }
    // Done after the loop, when pending again holds every entry that still waits.
    for (TComponent* referrer : bound)
        g.watcher.Forget(*referrer);
}

void UnregisterModule(TDataModule& module) {
    std::erase(TheGlobals().modules, &module);
}

std::uint64_t NewLoadId() {
    // Incremented before it is returned, so the first id is 1.
    return ++TheGlobals().lastLoadId;
}

void AddPendingReference(std::string module, std::string component, TComponent& referrer,
                         std::uint64_t loadId, PendingBind bind) {
    Globals& g = TheGlobals();
    referrer.FreeNotification(g.watcher);
    g.watcher.pending.push_back(
        {std::move(module), std::move(component), &referrer, loadId, std::move(bind)});
}

void DropPendingReferences(std::uint64_t loadId) {
    Globals& g = TheGlobals();
    // Collected before the erase, which removes the entries that name these referrers. One with
    // several references appears more than once.
    std::vector<TComponent*> referrers;
    for (const PendingReference& p : g.watcher.pending) {
        if (p.loadId == loadId)
            referrers.push_back(p.referrer);
    }
    std::erase_if(g.watcher.pending, [&](const PendingReference& p) { return p.loadId == loadId; });
    for (TComponent* referrer : referrers)
        g.watcher.Forget(*referrer);
}

std::size_t PendingReferenceCount() {
    return TheGlobals().watcher.pending.size();
}

} // namespace varnel
