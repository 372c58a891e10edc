#pragma once

#include "platform/FrameClock.h"
#include "platform/Messages.h"

#include <cstdint>
#include <vector>

namespace varnel {

class TNativeVarnelPlug;

// The module's process-wide bookkeeping: live instances in creation order, instances whose editor
// is shown in the order they were shown, and the host's main window.
class TPlugHelper {
public:
    TPlugHelper() = default;
    ~TPlugHelper();
    TPlugHelper(const TPlugHelper&) = delete;
    TPlugHelper& operator=(const TPlugHelper&) = delete;

    // The module's helper; null before module load and after unload.
    static TPlugHelper* Module();

    // The application's idle event: tells the first instance's host.
    void IdleNotify();
    // The application's hint event: hands the hint text to the editor that holds the control.
    void RouteHint();

    // Per animation frame while the pointer moves over a shown editor: the hint of the control
    // under the mouse. A still pointer asks for no frames: the pointer's messages start the
    // tracking, and the first frame without one ends it.
    void TrackHintControl();
    platform::FrameCallback TrackHintCallback();
    bool HintTrackingRuns() const { return tracking_; }

    void AddInstance(TNativeVarnelPlug* plug) { instances_.push_back(plug); }
    void RemoveInstance(TNativeVarnelPlug* plug);
    void ShowEditor(TNativeVarnelPlug* plug);
    void HideEditor(TNativeVarnelPlug* plug);

    const std::vector<TNativeVarnelPlug*>& Instances() const { return instances_; }
    const std::vector<TNativeVarnelPlug*>& VisibleEditors() const { return visibleEditors_; }

    std::intptr_t MainWindow = 0;

private:
    static bool PointerMessage(void* context, const platform::Message& msg);
    void StopHintTracking();

    std::vector<TNativeVarnelPlug*> instances_;
    std::vector<TNativeVarnelPlug*> visibleEditors_;
    platform::HookHandle pointerHook_ = 0;
    bool tracking_ = false;
    bool pointerMoved_ = false;
};

// Module initialisation and finalisation. The shared module runs them when it is loaded and
// unloaded; tests that link the plug-in code directly run them from a fixture.
void ModuleLoad();
void ModuleUnload();

} // namespace varnel
