#include "plugin/PlugHelper.h"

#include "editor/EditorClasses.h"
#include "editor/SynthResModule.h"
#include "framework/Application.h"
#include "framework/Control.h"
#include "framework/HintText.h"
#include "platform/Messages.h"
#include "plugin/NativeVarnelPlug.h"
#include "support/AnimationTimer.h"
#include "support/QuickTimer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace varnel {

namespace {

std::unique_ptr<TPlugHelper>& ModuleHelperSlot() {
    static std::unique_ptr<TPlugHelper> helper;
    return helper;
}

void Erase(std::vector<TNativeVarnelPlug*>& list, TNativeVarnelPlug* plug) {
    list.erase(std::remove(list.begin(), list.end(), plug), list.end());
}

} // namespace

TPlugHelper::~TPlugHelper() {
    if (pointerHook_ != 0)
        platform::RemoveThreadHook(pointerHook_);
}

TPlugHelper* TPlugHelper::Module() {
    return ModuleHelperSlot().get();
}

void TPlugHelper::IdleNotify() {
    if (!instances_.empty())
        instances_.front()->NotifyIdle();
}

void TPlugHelper::RouteHint() {
    if (visibleEditors_.empty())
        return;
    TApplication& application = TApplication::Instance();
    std::size_t target = 0;
    if (TControl* control = application.HintControl()) {
        for (std::size_t i = visibleEditors_.size(); i-- > 0;) {
            if (visibleEditors_[i]->EditorContains(*control)) {
                target = i;
                break;
            }
        }
    }
    visibleEditors_[target]->ShowHintMessage(LongHint(application.Hint()));
}

void TPlugHelper::RemoveInstance(TNativeVarnelPlug* plug) {
    Erase(instances_, plug);
    if (std::find(visibleEditors_.begin(), visibleEditors_.end(), plug) != visibleEditors_.end())
        HideEditor(plug);
}

platform::FrameCallback TPlugHelper::TrackHintCallback() {
    return {[](void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
                static_cast<TPlugHelper*>(object)->TrackHintControl();
            },
            this};
}

void TPlugHelper::TrackHintControl() {
    TApplication::Instance().TrackHintUnderCursor();
    // One more frame after the last pointer message, so that what that message changed (a
    // released capture, a window under the pointer) is seen as well.
    if (!pointerMoved_)
        StopHintTracking();
    pointerMoved_ = false;
}

bool TPlugHelper::PointerMessage(void* context, const platform::Message& msg) {
    const bool pointer =
        (msg.message >= platform::WM_MOUSEFIRST && msg.message <= platform::WM_MOUSELAST) ||
        msg.message == platform::WM_MOUSELEAVE;
    if (pointer) {
        auto* helper = static_cast<TPlugHelper*>(context);
        helper->pointerMoved_ = true;
        if (!helper->tracking_)
            helper->tracking_ = support::RegisterFrameCallback(helper->TrackHintCallback(), false);
    }
    return false; // only watching
}

void TPlugHelper::StopHintTracking() {
    if (tracking_ && support::HasAnimationService())
        support::UnregisterFrameCallback(TrackHintCallback());
    tracking_ = false;
    pointerMoved_ = false;
}

void TPlugHelper::ShowEditor(TNativeVarnelPlug* plug) {
    if (visibleEditors_.empty() && pointerHook_ == 0)
        pointerHook_ =
            platform::SetThreadHook(platform::HookKind::GetMessage, &PointerMessage, this);
    if (std::find(visibleEditors_.begin(), visibleEditors_.end(), plug) == visibleEditors_.end())
        visibleEditors_.push_back(plug);
}

void TPlugHelper::HideEditor(TNativeVarnelPlug* plug) {
    Erase(visibleEditors_, plug);
    if (visibleEditors_.empty()) {
        if (pointerHook_ != 0)
            platform::RemoveThreadHook(pointerHook_);
        pointerHook_ = 0;
        StopHintTracking();
    }
}

namespace {

// The runtime's loop ran out of messages: the application object's idle event.
void ApplicationIdle(void*) {
    TApplication::Instance().Idle();
}

} // namespace

void ModuleLoad() {
    // The allocator needs no switch to a thread-safe mode (glibc's always is), and number texts
    // are formatted without the process locale, so "." is their separator whatever it says.
    auto& slot = ModuleHelperSlot();
    if (slot)
        return;
    // Before any instance: a registration cut short (out of memory) cannot be run again.
    RegisterEditorClasses();
    // The editor's module slot is made now, so that it outlives the static destructor that
    // unloads the module and frees what the slot holds.
    (void)TSynthResModule::SharedIfCreated();
    support::TQuickTimer::PrepareModule();
    slot = std::make_unique<TPlugHelper>();
    TPlugHelper* helper = slot.get();
    TApplication::Instance().OnIdle = [helper](TComponent&) { helper->IdleNotify(); };
    platform::AddIdleHandler(&ApplicationIdle, nullptr);
}

void ModuleUnload() {
    // A host that unloads the module with instances alive: they go now, while everything they
    // use is still there, rather than leave their editors and timers to code that is unmapped.
    if (TPlugHelper* helper = ModuleHelperSlot().get(); helper && !helper->Instances().empty()) {
        const std::vector<TNativeVarnelPlug*> alive = helper->Instances();
        std::fprintf(stderr, "VarnelPlug_x64: unloaded with %zu instance%s alive: destroyed %s\n",
                     alive.size(), alive.size() == 1 ? "" : "s", alive.size() == 1 ? "it" : "them");
        for (TNativeVarnelPlug* plug : alive)
            delete plug;
    }
    platform::RemoveIdleHandler(&ApplicationIdle, nullptr);
    TApplication& application = TApplication::Instance();
    application.OnIdle = nullptr;
    application.OnHint = nullptr;
    application.OnGetMainFormHandle = nullptr;
    // Clear the module's reference before freeing, so nothing reaches a helper being destroyed.
    std::unique_ptr<TPlugHelper> helper = std::move(ModuleHelperSlot());
    if (helper && support::HasAnimationService())
        support::UnregisterFrameCallbacksOf(helper.get());
    helper.reset();
    TSynthResModule::FreeShared();
    if (support::HasAnimationService())
        support::ReleaseAnimationService();
    support::TQuickTimer::ShutdownModule();
}

} // namespace varnel
