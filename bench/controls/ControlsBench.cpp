// A composed panel of 30 windowless controls on the headless backend: painting it in full
// against repainting it after one control was invalidated. The paint list confines the second
// to what is visible of that control, so it should cost a small fraction of the first.
#include "controls/QuickCustomControl.h"
#include "controls/QuickGraphicControl.h"
#include "graphics/DIB.h"
#include "platform/Paint.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varnel {
namespace {

class Panel : public TQuickCustomControl {
public:
    using TQuickCustomControl::TQuickCustomControl;
    void Paint() override {
        TDIB& target = *Canvas().Target();
        target.FillRect(ClientRect(), ColorToPixel(Color()));
    }
};

// A knob-like control: a shaded square with an anti-aliased ring and a pointer, or (when
// transparent) the ring alone over the panel.
class Knob : public TQuickGraphicControl {
public:
    using TQuickGraphicControl::TQuickGraphicControl;
    void Paint() override {
        TDIB& target = *Canvas().Target();
        const float r = Width() / 2.0f;
        if (!Transparent())
            target.FillRect(ClientRect(), 0xFF303840);
        target.Ring(r, r, r - 8.0f, r - 2.0f, 0xFFD0D8E0);
        target.ThickLine(r, r, r + 0.6f * r, r - 0.6f * r, 1.5f, 0xFFFFA020);
    }
};

constexpr int kColumns = 6;
constexpr int kRows = 5;
constexpr int kKnob = 48;
constexpr int kGap = 8;

struct ComposedPanel {
    ComposedPanel() {
        panel.SetQuickFlags(panel.QuickFlags() | qf::NoFlicker | qf::CompositionRoot);
        panel.SetColor(0x5A5A59);
        panel.SetBounds(0, 0, kColumns * (kKnob + kGap) + kGap, kRows * (kKnob + kGap) + kGap);
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto knob = std::make_unique<Knob>();
            const int x = kGap + (i % kColumns) * (kKnob + kGap);
            const int y = kGap + (i / kColumns) * (kKnob + kGap);
            knob->SetBounds(x, y, kKnob, kKnob);
            knob->SetTransparent(i % 2 == 1);
            knob->SetParent(&panel);
            knobs.push_back(std::move(knob));
        }
        panel.HandleNeeded();
        platform::UpdateWindow(panel.Handle());
    }
    ~ComposedPanel() {
        for (auto& knob : knobs)
            knob->SetParent(nullptr);
    }
    Panel panel;
    std::vector<std::unique_ptr<Knob>> knobs;
};

void BM_FullPaint(benchmark::State& state) {
    ComposedPanel composed;
    const platform::WindowHandle window = composed.panel.Handle();
    for (auto _ : state) {
        platform::InvalidateRect(window, nullptr);
        platform::UpdateWindow(window);
    }
}
BENCHMARK(BM_FullPaint);

void BM_OneChildRepaint(benchmark::State& state) {
    ComposedPanel composed;
    const platform::WindowHandle window = composed.panel.Handle();
    // A transparent one, so that the panel's background beneath it is repainted too.
    Knob& knob = *composed.knobs[13];
    for (auto _ : state) {
        knob.Invalidate();
        platform::UpdateWindow(window);
    }
}
BENCHMARK(BM_OneChildRepaint);

// Prints the runs as usual and keeps their times for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace
} // namespace varnel

int main(int argc, char** argv) {
    setenv("VARNEL_PLATFORM", "headless", 1);
    benchmark::Initialize(&argc, argv);
    varnel::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto full = reporter.times.find("BM_FullPaint");
    const auto one = reporter.times.find("BM_OneChildRepaint");
    if (full != reporter.times.end() && one != reporter.times.end() && full->second > 0)
        std::printf("one-child repaint / full paint: %.1f %% (target: at most 10 %%)\n",
                    100.0 * one->second / full->second);
    benchmark::Shutdown();
    return 0;
}
