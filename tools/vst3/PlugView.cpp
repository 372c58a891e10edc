#include "PlugView.h"

#include "EffectObject.h"
#include "support/DisplayMetrics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace varnel::vst3 {

namespace {} // namespace

const PlugView::ViewTable PlugView::kViewTable = {
    {&PlugView::QueryInterface, &PlugView::AddRef, &PlugView::Release},
    {&PlugView::IsPlatformTypeSupported, &PlugView::Attached, &PlugView::Removed,
     &PlugView::OnWheel, &PlugView::OnKeyDown, &PlugView::OnKeyUp, &PlugView::GetSize,
     &PlugView::OnSize, &PlugView::OnFocus, &PlugView::SetFrame, &PlugView::CanResize,
     &PlugView::CheckSizeConstraint},
};
const PlugView::ScaleTable PlugView::kScaleTable = {
    {&PlugView::QueryInterface, &PlugView::AddRef, &PlugView::Release},
    {&PlugView::SetContentScaleFactor},
};
const PlugView::TimerTable PlugView::kTimerTable = {
    {&PlugView::QueryInterface, &PlugView::AddRef, &PlugView::Release},
    {&PlugView::OnTimer},
};
const PlugView::EventTable PlugView::kEventTable = {
    {&PlugView::QueryInterface, &PlugView::AddRef, &PlugView::Release},
    {&PlugView::OnFdIsSet},
};

v3_plugin_view** PlugView::Create(EffectObject& effect, void* controller) {
    return reinterpret_cast<v3_plugin_view**>((new PlugView(effect, controller))->view_.Pointer());
}

PlugView::PlugView(EffectObject& effect, void* controller)
    : effect_(effect), controller_(controller) {
    EffectObject::AddRef(controller_);
}

PlugView::~PlugView() {
    Detach();
    if (loop_)
        Unref(loop_);
    if (frame_)
        Unref(frame_);
    effect_.ViewClosed();
    EffectObject::Release(controller_);
}

v3_result PlugView::QueryInterface(void* self, const v3_tuid iid, void** object) {
    if (!object)
        return V3_INVALID_ARG;
    PlugView& view = From(self);
    void* found = nullptr;
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_view_iid))
        found = view.view_.Pointer();
    else if (SameId(iid, v3_plugin_view_content_scale_iid))
        found = view.scale_.Pointer();
    else if (SameId(iid, v3_timer_handler_iid))
        found = view.timerHandler_.Pointer();
    else if (SameId(iid, v3_event_handler_iid))
        found = view.events_.Pointer();
    *object = found;
    if (!found)
        return V3_NO_INTERFACE;
    view.refs_.Add();
    return V3_OK;
}

std::uint32_t PlugView::AddRef(void* self) {
    return From(self).refs_.Add();
}

std::uint32_t PlugView::Release(void* self) {
    PlugView& view = From(self);
    const std::uint32_t left = view.refs_.Release();
    if (left == 0)
        delete &view;
    return left;
}

v3_result PlugView::IsPlatformTypeSupported(void*, const char* type) {
    return type && std::strcmp(type, V3_VIEW_PLATFORM_TYPE_NATIVE) == 0 ? V3_OK : V3_FALSE;
}

v3_result PlugView::Attached(void* self, void* parent, const char* type) {
    PlugView& view = From(self);
    if (!parent || IsPlatformTypeSupported(self, type) != V3_OK)
        return V3_INVALID_ARG;
    if (view.editor_)
        return V3_FALSE;
    // On Linux nothing but the host's run loop may drive the editor.
    if (!view.loop_ && !ViewTimer::RunsWithoutRunLoop())
        return V3_FALSE;
    try {
        view.editor_ =
            view.effect_.ShowEditor(reinterpret_cast<std::uintptr_t>(parent), view.contentScale_);
    } catch (const host::HostError& error) {
        std::fprintf(stderr, "Quillon.vst3: %s\n", error.what());
        return V3_INTERNAL_ERR;
    }
    const ViewTimer::Handlers handlers{
        view.loop_, reinterpret_cast<v3_timer_handler**>(view.timerHandler_.Pointer()),
        reinterpret_cast<v3_event_handler**>(view.events_.Pointer())};
    if (!view.timer_.Start(handlers, view.editor_->EventDescriptor(),
                           view.editor_->FrameIntervalMs(), [&view] { view.Pump(); })) {
        view.Detach();
        return V3_INTERNAL_ERR;
    }
    // The editor has scaled itself to the display: the host's window follows.
    v3_view_rect size{};
    GetSize(self, &size);
    if (view.frame_)
        Methods<v3_plugin_frame>(view.frame_)
            .resize_view(view.frame_, reinterpret_cast<v3_plugin_view**>(view.view_.Pointer()),
                         &size);
    return V3_OK;
}

void PlugView::Detach() {
    if (!editor_)
        return;
    timer_.Stop();
    effect_.EditorHidden();
    // The host's window may go right after this: the editor leaves it now.
    editor_.reset();
}

v3_result PlugView::Removed(void* self) {
    PlugView& view = From(self);
    if (!view.editor_)
        return V3_FALSE;
    view.Detach();
    return V3_OK;
}

// Keys and the wheel reach the editor's own windows from the window system.
v3_result PlugView::OnWheel(void*, float) {
    return V3_FALSE;
}

v3_result PlugView::OnKeyDown(void*, std::int16_t, std::int16_t, std::int16_t) {
    return V3_FALSE;
}

v3_result PlugView::OnKeyUp(void*, std::int16_t, std::int16_t, std::int16_t) {
    return V3_FALSE;
}

v3_result PlugView::GetSize(void* self, v3_view_rect* rect) {
    if (!rect)
        return V3_INVALID_ARG;
    PlugView& view = From(self);
    *rect = {};
    if (view.editor_) {
        const host::EditorEmbedding::Size size = view.editor_->CurrentSize();
        rect->right = size.width;
        rect->bottom = size.height;
        return V3_OK;
    }
    // Before the editor is shown its size follows from the display's metrics, which the
    // module's editor takes from the same display and shared settings.
    const support::TDispMetrics& metrics = support::MainDisplayMetrics();
    rect->right = metrics.Scaled(host::EditorEmbedding::kDesignSize.width);
    rect->bottom = metrics.Scaled(host::EditorEmbedding::kDesignSize.height);
    return V3_OK;
}

v3_result PlugView::OnSize(void*, v3_view_rect* rect) {
    return rect ? V3_OK : V3_INVALID_ARG;
}

v3_result PlugView::OnFocus(void*, v3_bool) {
    return V3_OK;
}

v3_result PlugView::SetFrame(void* self, v3_plugin_frame** frame) {
    PlugView& view = From(self);
    if (view.editor_)
        return V3_FALSE; // the run loop may not change under a shown editor
    if (frame)
        Ref(frame);
    if (view.frame_)
        Unref(view.frame_);
    if (view.loop_)
        Unref(view.loop_);
    view.frame_ = frame;
    view.loop_ = frame ? Query<v3_run_loop>(frame, v3_run_loop_iid) : nullptr;
    return V3_OK;
}

v3_result PlugView::CanResize(void*) {
    return V3_FALSE;
}

v3_result PlugView::CheckSizeConstraint(void* self, v3_view_rect* rect) {
    if (!rect)
        return V3_INVALID_ARG;
    return GetSize(self, rect);
}

// Taken when the editor is next shown. The module fixes its scale once, when its first
// instance sets up the display (in a host, the processor's, long before any view): a factor that
// differs from that one does not reach the editor.
v3_result PlugView::SetContentScaleFactor(void* self, float factor) {
    if (!std::isfinite(factor) || factor <= 0)
        return V3_INVALID_ARG;
    From(self).contentScale_ = factor;
    return V3_OK;
}

void PlugView::Pump() {
    if (!editor_)
        return;
    if (ViewTimer::TicksPumpMessages())
        editor_->Idle();
    effect_.TickGestures(ViewTimer::MouseHeld());
}

void PlugView::OnTimer(void* self) {
    From(self).Pump();
}

void PlugView::OnFdIsSet(void* self, int) {
    From(self).Pump();
}

} // namespace varnel::vst3
