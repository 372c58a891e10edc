#include "plugin/PlugHelper.h"

#include "framework/Application.h"
#include "framework/Control.h"
#include "platform/Messages.h"
#include "plugin/NativeVarnelPlug.h"
#include "support/AnimationTimer.h"
#include "support/QuickTimer.h"

#include <algorithm>
#include <memory>

namespace varnel {

namespace {

std::unique_ptr<TPlugHelper>& ModuleHelperSlot() {
    static std::unique_ptr<TPlugHelper> helper;
    return helper;
}

void Erase(std::vector<TNativeVarnelPlug*>& list, TNativeVarnelPlug* plug) {
    list.erase(std::remove(list.begin(), list.end(), plug), list.end());
}

// The long hint: the part after the first "|", or the whole text when there is none.
std::u16string LongHint(const std::u16string& hint) {
    const auto bar = hint.find(u'|');
    return bar == std::u16string::npos ? hint : hint.substr(bar + 1);
}

} // namespace

TPlugHelper* TPlugHelper::Module() {
    return ModuleHelperSlot().get();
}

void TPlugHelper::IdleNotify() {
    if (!Instances.empty())
        Instances.front()->NotifyIdle();
}

void TPlugHelper::RouteHint() {
    if (VisibleEditors.empty())
        return;
    TApplication& application = TApplication::Instance();
    std::size_t target = 0;
    if (TControl* control = application.HintControl()) {
        for (std::size_t i = VisibleEditors.size(); i-- > 0;) {
            if (VisibleEditors[i]->EditorContains(*control)) {
                target = i;
                break;
            }
        }
    }
    VisibleEditors[target]->ShowHintMessage(LongHint(application.Hint()));
}

void TPlugHelper::RemoveInstance(TNativeVarnelPlug* plug) {
    Erase(Instances, plug);
    if (std::find(VisibleEditors.begin(), VisibleEditors.end(), plug) != VisibleEditors.end())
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
}

void TPlugHelper::ShowEditor(TNativeVarnelPlug* plug) {
    if (VisibleEditors.empty())
        support::RegisterFrameCallback(TrackHintCallback(), false);
    if (std::find(VisibleEditors.begin(), VisibleEditors.end(), plug) == VisibleEditors.end())
        VisibleEditors.push_back(plug);
}

void TPlugHelper::HideEditor(TNativeVarnelPlug* plug) {
    Erase(VisibleEditors, plug);
    if (VisibleEditors.empty() && support::HasAnimationService())
        support::UnregisterFrameCallback(TrackHintCallback());
}

namespace {

// The runtime's loop ran out of messages: the application object's idle event.
void ApplicationIdle(void*) {
    TApplication::Instance().Idle();
}

} // namespace

void ModuleLoad() {
    // glibc's allocator is always thread-safe, and number texts are formatted without the process
    // locale, so the first two load steps of the original platform need nothing here.
    auto& slot = ModuleHelperSlot();
    if (slot)
        return;
    slot = std::make_unique<TPlugHelper>();
    TPlugHelper* helper = slot.get();
    TApplication::Instance().OnIdle = [helper](TComponent&) { helper->IdleNotify(); };
    platform::AddIdleHandler(&ApplicationIdle, nullptr);
}

void ModuleUnload() {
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
    if (support::HasAnimationService())
        support::ReleaseAnimationService();
    support::TQuickTimer::ShutdownModule();
}

} // namespace varnel
