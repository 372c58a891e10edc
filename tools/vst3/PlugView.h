#pragma once

#include "ComObject.h"
#include "EditorEmbedding.h"
#include "ViewTimer.h"

#include <cstdint>
#include <memory>

namespace varnel::vst3 {

class EffectObject;

// The editor's view: the module's editor embedded (request 0) into the host's window (an X11
// window id on Linux, an HWND on Windows). On Linux all of the runtime's work is done from the
// host's run loop, which the view reaches through its frame: a timer at the frame rate, and an
// event handler on the runtime's descriptor where it offers one; no thread of ours touches X,
// and nothing relies on the host pumping anything else. [ui thread]
class PlugView {
public:
    // Holds a reference to the effect for its whole life; returns the view's first reference.
    static v3_plugin_view** Create(EffectObject& effect, void* controller);

private:
    PlugView(EffectObject& effect, void* controller);
    ~PlugView();

    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object);
    static std::uint32_t V3_API AddRef(void* self);
    static std::uint32_t V3_API Release(void* self);
    static v3_result V3_API IsPlatformTypeSupported(void* self, const char* type);
    static v3_result V3_API Attached(void* self, void* parent, const char* type);
    static v3_result V3_API Removed(void* self);
    static v3_result V3_API OnWheel(void* self, float distance);
    static v3_result V3_API OnKeyDown(void* self, std::int16_t key, std::int16_t code,
                                      std::int16_t modifiers);
    static v3_result V3_API OnKeyUp(void* self, std::int16_t key, std::int16_t code,
                                    std::int16_t modifiers);
    static v3_result V3_API GetSize(void* self, v3_view_rect* rect);
    static v3_result V3_API OnSize(void* self, v3_view_rect* rect);
    static v3_result V3_API OnFocus(void* self, v3_bool state);
    static v3_result V3_API SetFrame(void* self, v3_plugin_frame** frame);
    static v3_result V3_API CanResize(void* self);
    static v3_result V3_API CheckSizeConstraint(void* self, v3_view_rect* rect);
    static v3_result V3_API SetContentScaleFactor(void* self, float factor);
    static void V3_API OnTimer(void* self);
    static void V3_API OnFdIsSet(void* self, int fd);

    static PlugView& From(void* self) { return InterfaceSlot<PlugView>::From(self); }
    void Detach();
    void Pump();

    struct ViewTable {
        v3_funknown unknown;
        v3_plugin_view view;
    };
    struct ScaleTable {
        v3_funknown unknown;
        v3_plugin_view_content_scale scale;
    };
    struct TimerTable {
        v3_funknown unknown;
        v3_timer_handler timer;
    };
    struct EventTable {
        v3_funknown unknown;
        v3_event_handler handler;
    };
    static const ViewTable kViewTable;
    static const ScaleTable kScaleTable;
    static const TimerTable kTimerTable;
    static const EventTable kEventTable;

    InterfaceSlot<PlugView> view_{&kViewTable, this};
    InterfaceSlot<PlugView> scale_{&kScaleTable, this};
    InterfaceSlot<PlugView> timerHandler_{&kTimerTable, this};
    InterfaceSlot<PlugView> events_{&kEventTable, this};
    RefCount refs_;

    EffectObject& effect_;
    void* controller_; // the effect's controller interface, referenced
    v3_plugin_frame** frame_ = nullptr;
    v3_run_loop** loop_ = nullptr;
    std::unique_ptr<host::EditorEmbedding> editor_; // while attached
    ViewTimer timer_;
    double contentScale_ = 0; // the host's; 0 for the display's own
};

} // namespace varnel::vst3
