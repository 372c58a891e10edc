#pragma once

#include "dsp/FilterStage.h"
#include "dsp/Puncher.h"
#include "editor/EditorPlug.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "plugin/NativeVarnelPlug.h"
#include "plugin/Parameters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace varnel {

class TSynthEditorForm;
// The effect: twelve parameters, the render pipeline, the two filters, the state and the editor.
// (The name is the one hosts and saved projects know the class by; it is no test double.)
class TTestPlug final : public TNativeVarnelPlug, public TEditorPlug {
public:
    TTestPlug(VarnelHost* host, std::intptr_t tag);
    ~TTestPlug() override;

    // The module's info record.
    static const VarnelPlugInfo Info;

    std::intptr_t HandleRequest(std::int32_t code, std::int32_t index,
                                std::intptr_t value) override;
    void SaveRestoreState(VarnelStream* stream, bool save) override;
    void GetName(std::int32_t section, std::int32_t index, std::intptr_t value,
                 char* buffer) override;
    std::int32_t HandleParameter(std::int32_t index, std::int32_t value,
                                 std::int32_t flags) override;
    void RenderBlock(StereoFrame* source, StereoFrame* destination, std::int32_t count) override;

    // TEditorPlug
    void NotifyParamEdited(std::int32_t index, std::int32_t value) override;
    std::int32_t ParamValue(std::int32_t index) const override;
    std::intptr_t HostRequest(std::int32_t code, std::intptr_t index, std::intptr_t value) override;

    TSynthEditorForm& Editor() const { return *editor_; }
    std::int32_t ScratchCapacity() const { return scratchCapacity_; }

    // Engine variables. Written by HandleParameter on any thread, read by the render: relaxed
    // atomics, which are plain moves on x86-64. Every writer bumps the settings version after
    // its stores (SettingsChanged), and the render reads them only when the version has moved.
    struct Engine {
        std::atomic<float> GainFactor{0.0f};
        std::atomic<float> DryLevel{0.0f};
        std::atomic<float> WetLevel{0.0f};
        std::atomic<float> StepCount{0.0f};
        std::atomic<float> ImpactLength{0.0f};
        std::atomic<float> PreserveLength{0.0f};
        std::atomic<float> RateFactor{1.0f};
    };
    const Engine& Variables() const { return engine_; }

private:
    friend struct ParameterRecord;

    static constexpr std::uint32_t kControlUpdateMessage = platform::WM_USER;
    static std::intptr_t ControlUpdateProc(void* context, platform::WindowHandle window,
                                           std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam);
    // A control update handed over from another thread.
    void UpdateControl(std::int32_t index);
    void ApplyRelation();
    void SyncImpactControl();
    void PostRelationMessage();
    void ShowParameterText(std::int32_t index, std::int32_t value);
    void SetSampleRate(std::int32_t rate);
    void GrowScratch(std::int32_t frames);
    // What the render reads of the parameters, the engine variables and the filters'
    // coefficients, formed again only when a writer has changed one of them since.
    struct RenderSettings {
        std::uint64_t version = 0; // of settingsVersion_ when formed; 0 never is
        bool filtered = false;     // the filter on, before or after the other stages
        // The wet path (its puncher null when it does not run), set up for one-frame blocks.
        OneFramePath oneFrame;
    };
    // Publishes the stores made so far to the render's next block: the last step of every
    // writer, on any thread.
    void SettingsChanged();
    const RenderSettings& CurrentSettings();
    void FormSettings(std::uint64_t version);
    void RenderOneFrame(const StereoFrame* source, StereoFrame* destination);
    // With the settings as they are; the frame is not silent.
    void RenderOneFrameWith(const StereoFrame* source, StereoFrame* destination);
    // Out of line, so that the common case saves no registers for a call.
    [[gnu::noinline]] void RenderOneFrameAfterChange(const StereoFrame* source,
                                                     StereoFrame* destination,
                                                     std::uint64_t version);
    [[gnu::noinline]] void RenderFrames(const StereoFrame* source, StereoFrame* destination,
                                        std::int32_t count);
    void RenderChunk(const StereoFrame* source, StereoFrame* destination, std::int32_t count,
                     const WetPath& path);

    std::array<std::atomic<std::int32_t>, kNumParams> paramValues_{};
    Engine engine_;
    // Bumped with release after each change of the settings; the render compares it (acquire)
    // with the version its settings were formed at.
    std::atomic<std::uint64_t> settingsVersion_{1};
    RenderSettings settings_; // the render's alone

    // Left and right. The render reads only the coefficients, which the parameter side writes
    // atomically, and the state, which only the render touches.
    std::array<TStateVariableFilter, 2> filters_{TStateVariableFilter(44100.0f),
                                                 TStateVariableFilter(44100.0f)};

    // Puncher state, owned by the render. A reset from another thread is handed over through the
    // flag, a change of the settings, and applied when the puncher next runs, which nothing
    // before it can tell apart.
    TPuncher puncher_;
    std::atomic<bool> punchResetPending_{false};
    FlushTrend flushTrend_;       // the render's alone
    OneFrameCarry oneFrameCarry_; // the render's alone

    std::unique_ptr<StereoFrame[]> scratch_;
    std::int32_t scratchCapacity_ = 0;

    TSynthEditorForm* editor_ = nullptr; // owned by EditorForm
    std::uintptr_t editorWindow_ = 0;    // the form's window, target of the relation message
    // Control updates requested on other threads are posted here; it belongs to the thread
    // that built the instance and owns the editor.
    platform::WindowHandle controlUpdateWindow_ = 0;
    std::array<std::atomic<bool>, kNumParams> controlUpdatePending_{};
    const std::thread::id editorThread_ = std::this_thread::get_id();
};

} // namespace varnel
