// The editor's knob and slider: painting one at 96 and 192 pixels per inch, and one drag step
// of a 40 × 40 knob (mouse move, value, invalidation, repaint of what is dirty) on the headless
// backend. Target for the drag step: under 50 µs.
#include "controls/QuickCustomControl.h"
#include "controls/VectorSlider.h"
#include "controls/VectorWheel.h"
#include "graphics/DIB.h"
#include "platform/Cursor.h"
#include "platform/Headless.h"
#include "platform/Messages.h"
#include "platform/Paint.h"
#include "support/DisplayMetrics.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace varnel {
namespace {

// Equal to 0x5A5A59, and the same number EditorKnob gives the cap.
constexpr TColor kPanel = 5921369;

// Both sets of metrics are built once, on the first call, and live until the program ends, so the
// returned reference stays valid. A value other than 192 yields the 96 set.
const support::TDispMetrics& MetricsFor(int ppi) {
    static const support::TDispMetrics at96 = support::TDispMetrics::FromPpi(96, {}, 1080);
    static const support::TDispMetrics at192 = support::TDispMetrics::FromPpi(192, {}, 1080);
    return ppi == 192 ? at192 : at96;
}

// Sets the look, drag speed and value but neither bounds nor metrics, which the callers set
// themselves.
void EditorKnob(TVectorWheel& knob) {
    knob.SetOptions({TWheelOption::wwSmoothing, TWheelOption::wwBigLine});
    knob.SetSlowMotionDiv(16);
    knob.SetMoveSpeed(8192);
    knob.SetRailStyle(TVectorWheelRailStyle::VWR_None);
    knob.SetPointerStyle(TVectorWheelPointerStyle::VWP_LongLine);
    knob.SetFillColor(clWhite);
    knob.SetGearColor(-11712449);
    knob.SetCapColor(5921369);
    knob.SetValue(20000);
}

void EditorSlider(TVectorSlider& slider) {
    slider.SetOptions(
        {TWheelOption::wwSmoothing, TWheelOption::wwNoPress, TWheelOption::wwBigLine});
    slider.SetRulerSmallSteps(1);
    slider.SetRailColor(8553090);
    slider.SetHandleSize(27);
    slider.SetRulerStyle(TVectorSliderRulerStyle::VSRU_RulerIn);
    slider.SetRailStyle(TVectorSliderRailStyle::VSR_Carved);
    slider.SetHandleStyle(TVectorSliderHandleStyle::VSH_ClassicAlt);
    // The maximum goes first, so that 127 is set against an upper bound of 160 and not against the
    // default one.
    slider.SetMax(160);
    slider.SetValue(127);
}

void BM_PaintKnob(benchmark::State& state) {
    const int ppi = static_cast<int>(state.range(0));
    // Whole-number division: 96 gives 1 and a 40 × 40 knob, 192 gives 2 and 80 × 80. A value such
    // as 144 would also give 1.
    const int s = ppi / 96;
    TVectorWheel knob;
    knob.QuickCanvas().SetDispMetrics(MetricsFor(ppi));
    EditorKnob(knob);
    knob.SetBounds(0, 0, 40 * s, 40 * s);
    // Read after the bounds are set. The bitmap runs from 0, 0 to the right and bottom edges of
    // this rectangle, which may differ from the bounds.
    const Rect outside = knob.GetRect_Outside();
    TDIB dib(outside.right, outside.bottom, 32, DIBMemory::MemoryOnly);
    for (auto _ : state) {
        // Refilled on each pass so that blended edges meet the same background every time; the
        // fill is part of the measured time.
        dib.FillRect({0, 0, dib.Width(), dib.Height()}, ColorToPixel(kPanel));
        knob.PaintInto(dib);
        benchmark::DoNotOptimize(dib.Bits());
    }
}
BENCHMARK(BM_PaintKnob)->Arg(96)->Arg(192);

// The same paint when the gear and the cap cannot be reused: their colour alternates, as a
// first paint or a highlight fade would change them.
void BM_PaintKnobNewLook(benchmark::State& state) {
    const int ppi = static_cast<int>(state.range(0));
    const int s = ppi / 96;
    TVectorWheel knob;
    knob.QuickCanvas().SetDispMetrics(MetricsFor(ppi));
    EditorKnob(knob);
    knob.SetBounds(0, 0, 40 * s, 40 * s);
    const Rect outside = knob.GetRect_Outside();
    TDIB dib(outside.right, outside.bottom, 32, DIBMemory::MemoryOnly);
    bool other = false;
    for (auto _ : state) {
        // Flips between two neighbouring numbers. The first pass already sets 5921370, which
        // differs from the 5921369 of EditorKnob, so no pass repaints an unchanged cap.
        knob.SetCapColor(other ? 5921369 : 5921370);
        other = !other;
        dib.FillRect({0, 0, dib.Width(), dib.Height()}, ColorToPixel(kPanel));
        knob.PaintInto(dib);
        benchmark::DoNotOptimize(dib.Bits());
    }
}
BENCHMARK(BM_PaintKnobNewLook)->Arg(96)->Arg(192);

void BM_PaintSlider(benchmark::State& state) {
    const int ppi = static_cast<int>(state.range(0));
    TVectorSlider slider;
    slider.QuickCanvas().SetDispMetrics(MetricsFor(ppi));
    EditorSlider(slider);
    slider.SetBounds(0, 0, 22, 138);
    // The slider gets its 96 ppi bounds first and is then scaled by 2 / 1, where the knob
    // benchmarks multiply the bounds. This must precede GetRect_Outside, or the bitmap would be
    // sized for the unscaled slider.
    if (ppi == 192)
        slider.ChangeScale(2, 1);
    const Rect outside = slider.GetRect_Outside();
    TDIB dib(outside.right, outside.bottom, 32, DIBMemory::MemoryOnly);
    for (auto _ : state) {
        dib.FillRect({0, 0, dib.Width(), dib.Height()}, ColorToPixel(kPanel));
        slider.PaintInto(dib);
        benchmark::DoNotOptimize(dib.Bits());
    }
}
BENCHMARK(BM_PaintSlider)->Arg(96)->Arg(192);

// The knob's parent in the drag benchmark. It paints one flat colour, which keeps its own share of
// a step small.
class Panel : public TQuickCustomControl {
public:
    using TQuickCustomControl::TQuickCustomControl;
    void Paint() override { Canvas().Target()->FillRect(ClientRect(), ColorToPixel(Color())); }
};

void BM_KnobDragStep(benchmark::State& state) {
    Panel panel;
    panel.SetQuickFlags(panel.QuickFlags() | qf::NoFlicker | qf::CompositionRoot);
    panel.SetColor(kPanel);
    panel.SetBounds(100, 100, 279, 220);
    TVectorWheel knob;
    EditorKnob(knob);
    knob.SetBounds(113, 81, 40, 40);
    knob.SetParent(&panel);
    panel.HandleNeeded();
    platform::UpdateWindow(panel.Handle());
    // The panel's origin plus the knob's middle within it: 113 + 20 = 133 and 81 + 20 = 101, so
    // the mouse goes to 233, 201.
    const Point centre{100 + 133, 100 + 101};
    platform::headless::MoveMouse(centre);
    platform::headless::PressButton(platform::MouseButton::Left);
    platform::PumpMessages();
    // The press has been handled by the pump above. After SkipWithError the loop body does not
    // run, but the release and the detaching below still do.
    if (knob.DragState() != 1)
        state.SkipWithError("the press did not start a drag");
    int direction = 1;
    for (auto _ : state) {
        // Up and down a pixel: 512 values a step, never stuck at an end.
        const Point p = platform::GetCursorPos();
        // Relative to the current position: y goes from 201 to 200, then back to 201, and so on.
        platform::headless::MoveMouse({p.x, p.y - direction});
        direction = -direction;
        platform::PumpMessages();
        // Repaints within the timed step what the mouse move left dirty.
        platform::UpdateWindow(panel.Handle());
    }
    platform::headless::ReleaseButton(platform::MouseButton::Left);
    platform::PumpMessages();
    // Detached while both objects still exist; the knob is destroyed before the panel.
    knob.SetParent(nullptr);
}
BENCHMARK(BM_KnobDragStep);

} // namespace
} // namespace varnel

int main(int argc, char** argv) {
    // Set before a benchmark can create a window; the final 1 replaces a value already in the
    // environment.
    setenv("VARNEL_PLATFORM", "headless", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
