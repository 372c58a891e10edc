// The effect's editor, shown in a host window of the headless backend: a full paint at 96 and
// at 192 pixels per inch, and one value step of a knob drag (the host told, the engine set, the
// knob repainted), as ratios of one run; then what a shown, untouched editor costs per frame.
#include "TestHost.h"
#include "editor/SynthForm.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Messages.h"
#include "platform/Paint.h"
#include "platform/Runtime.h"
#include "platform/Window.h"
#include "plugin/PlugHelper.h"
#include "plugin/TestPlug.h"
#include "support/AnimationTimer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varnel {
namespace {

// One instance with its editor embedded into a top-level window of the host.
struct ShownEditor {
    explicit ShownEditor(int ppi) : metrics(support::TDispMetrics::FromPpi(ppi, {}, 4000)) {
        plug = std::make_unique<TTestPlug>(host.Raw(), 1);
        TWPControlForm& panel = plug->Editor().SynthPanel();
        panel.AdoptDisplayMetrics(metrics);
        platform::WindowCreateInfo info;
        info.width = panel.Width();
        info.height = panel.Height();
        info.visible = true;
        window = platform::CreateWindow(info);
        plug->HandleRequest(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window));
        this->panel = static_cast<platform::WindowHandle>(plug->Public()->EditorHandle);
        platform::UpdateWindow(this->panel);
        platform::PumpMessages();
    }
    ~ShownEditor() {
        plug->HandleRequest(VARNEL_REQ_EDITOR, 0, 0);
        plug.reset();
        platform::DestroyWindow(window);
    }

    const support::TDispMetrics metrics;
    host::TestHost host;
    std::unique_ptr<TTestPlug> plug;
    platform::WindowHandle window = 0;
    platform::WindowHandle panel = 0;
};

void FullPaint(benchmark::State& state, int ppi) {
    ShownEditor editor(ppi);
    for (auto _ : state) {
        platform::InvalidateRect(editor.panel, nullptr);
        platform::UpdateWindow(editor.panel);
    }
}

void BM_FullPaint96(benchmark::State& state) {
    FullPaint(state, 96);
}
BENCHMARK(BM_FullPaint96);

void BM_FullPaint192(benchmark::State& state) {
    FullPaint(state, 192);
}
BENCHMARK(BM_FullPaint192);

// One step of a real drag of the cutoff knob: the mouse moves a pixel, the knob turns its value,
// the host is told and the engine set, and the knob's part of the panel is repainted.
void BM_KnobDragStep(benchmark::State& state) {
    ShownEditor editor(96);
    const Point centre{113 + 20, 81 + 20}; // the knob's middle; the panel sits at 0, 0
    platform::headless::MoveMouse(centre);
    platform::headless::PressButton(platform::MouseButton::Left);
    platform::PumpMessages();
    int y = centre.y;
    for (auto _ : state) {
        y = y == centre.y ? centre.y - 1 : centre.y;
        platform::headless::MoveMouse({centre.x, y});
        platform::PumpMessages();
        platform::UpdateWindow(editor.panel);
        if (editor.host.Edits().size() > 4096)
            editor.host.ClearRecords();
    }
    platform::headless::ReleaseButton(platform::MouseButton::Left);
    platform::PumpMessages();
    if (editor.host.Edits().empty())
        state.SkipWithError("the drag changed nothing");
}
BENCHMARK(BM_KnobDragStep);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

int paintsSeen = 0;
bool CountPaints(void*, const platform::Message& msg) {
    if (msg.message == platform::WM_PAINT)
        ++paintsSeen;
    return false;
}

// A shown editor left alone: once its animations are over, frames paint nothing and the
// clock holds no callback of its own besides the hint tracking and the frame hook.
void ReportIdleEditor() {
    ShownEditor editor(96);
    editor.plug->Editor()
        .ControlByTag(param::FilterPosition)
        ->ChangeValue(1, true); // a fade to finish first
    const auto frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            platform::headless::AdvanceClock(support::FrameInterval());
            platform::PumpMessages();
        }
    };
    frames(100);
    platform::FrameClock* clock = platform::AcquireFrameClock();
    const platform::HookHandle hook =
        platform::SetThreadHook(platform::HookKind::CallWindowProc, &CountPaints, nullptr);
    paintsSeen = 0;
    frames(100);
    platform::RemoveThreadHook(hook);
    std::printf("shown, untouched editor over 100 frames: %d paints, %d frame callbacks "
                "(hint tracking and the frame hook: 2)\n",
                paintsSeen, clock->CallbackCount());
    clock->ReleaseService();
}

} // namespace
} // namespace varnel

int main(int argc, char** argv) {
    setenv("VARNEL_PLATFORM", "headless", 1);
    varnel::ModuleLoad();
    benchmark::Initialize(&argc, argv);
    varnel::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    if (t.count("BM_FullPaint96") && t.count("BM_FullPaint192") && t.count("BM_KnobDragStep")) {
        const double full = t.at("BM_FullPaint96");
        std::printf("full paint at 96 ppi: %.3f ms (target: under 1 ms on one core)\n", full / 1e6);
        std::printf("full paint at 192 / at 96 ppi: %.2f\n", t.at("BM_FullPaint192") / full);
        std::printf("knob drag step / full paint: %.1f %% (target: under 5 %%)\n",
                    100.0 * t.at("BM_KnobDragStep") / full);
    }
    varnel::ReportIdleEditor();
    benchmark::Shutdown();
    varnel::ModuleUnload();
    return 0;
}
