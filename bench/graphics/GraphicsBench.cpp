/*
 * Times single drawing calls of TDIB, and of the vector context it hands out, on small bitmaps.
 * Each benchmark sets up its bitmaps, font or context outside the loop, repeats one call, and then
 * makes the result observable so that the compiler cannot drop the work. Bitmaps are not cleared
 * between passes, so blending calls draw over what earlier passes left.
 */
#include "graphics/DIB.h"
#include "graphics/QuickFont.h"
#include "graphics/VectorContext.h"

#include <benchmark/benchmark.h>

namespace varnel {
namespace {

using namespace textflags;

// A knob's disc: radius 15 on a bitmap the size of a control.
void BM_RingDisc15(benchmark::State& state) {
    TDIB dib(64, 64);
    for (auto _ : state) {
        // 31.5 is halfway between pixels 0 and 63; the inner radius 0 leaves no hole.
        dib.Ring(31.5f, 31.5f, 0, 15, 0xFFE0A040, 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RingDisc15);

// A knob's value ring: radius 12 to 15.
void BM_Ring12To15(benchmark::State& state) {
    TDIB dib(64, 64);
    for (auto _ : state) {
        dib.Ring(31.5f, 31.5f, 12, 15, 0xFFE0A040, 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Ring12To15);

// A knob's pointer: length 12, half width 1, at an angle.
void BM_ThickLine12(benchmark::State& state) {
    TDIB dib(64, 64);
    for (auto _ : state) {
        // 8.485 is 12 / √2, so equal steps in x and y make a length of 12.
        dib.ThickLine(32, 32, 32 + 8.485f, 32 - 8.485f, 1, 0xFFFFFFFF, 0, 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThickLine12);

// A ten-character caption, glyphs already cached, as a button paints it.
void BM_CaptionSmallBold(benchmark::State& state) {
    TDIB dib(120, 24);
    TQuickFont font;
    font.SetName("P_SmallBold");
    for (auto _ : state) {
        // Made anew so that each call starts from the same box.
        TRectD rect{4, 2, 116, 22};
        dib.DrawText(font, u"FILTER CUT", rect, kCentre | kVCentre | kBoundingBox, 0xFFFFFFFF, 256);
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(BM_CaptionSmallBold);

void BM_FillRect32x32(benchmark::State& state) {
    TDIB dib(64, 64);
    for (auto _ : state) {
        // From 8 to 40 is 32 pixels each way.
        dib.FillRect({8, 8, 40, 40}, 0xFF404040, 128);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillRect32x32);

void BM_BlendRect279x220(benchmark::State& state) {
    TDIB src(279, 220);
    TDIB dst(279, 220);
    src.FillRect({0, 0, 279, 220}, 0x80404040);
    for (auto _ : state) {
        src.BlendRect(dst, 0, 0, {0, 0, 279, 220}, 256);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendRect279x220);

void BM_VectorEllipse15(benchmark::State& state) {
    TDIB dib(64, 64);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(0xE0, 0xA0, 0x40);
    // Leaves only the fill to be drawn.
    vc.NoLine();
    for (auto _ : state) {
        vc.Ellipse(32, 32, 15, 15);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VectorEllipse15);

} // namespace
} // namespace varnel
