// The editor's own painting and motion: the filter-position selector's background, cells and
// fade, and the emblem.
#include "PixelProbe.h"
#include "controls/PaintBoxSelector.h"
#include "editor/FilterPosLamp.h"
#include "editor/InfoEmblem.h"
#include "editor/SynthForm.h"
#include "editor/SynthResModule.h"
#include "graphics/DIB.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Runtime.h"
#include "support/AnimationTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace varnel {
namespace {

using test::PixelAt;

// The clock is acquired just for the reading and released again, so the probe leaves no reference
// behind. Tests compare the count with one taken while idle, not with a fixed number.
int FrameCallbacks() {
    platform::FrameClock* clock = platform::AcquireFrameClock();
    const int count = clock->CallbackCount();
    clock->ReleaseService();
    return count;
}

support::TDispMetrics Metrics(int ppi) {
    return support::TDispMetrics::FromPpi(ppi, support::SharedSettings{}, 2000);
}

// Each test gets a complete editor form on the headless backend. Time moves only through
// NextFrame, so a fade can be followed value by value.
class FilterPosition : public ::testing::Test {
protected:
    void SetUp() override {
        // NextFrame drives the headless clock, so the tests make no sense on a real display.
        ASSERT_TRUE(platform::IsHeadless());
        form = MakeComponent<TSynthEditorForm>();
        // The cast gives null both for a missing control and for one of another type. The
        // assertion below then keeps the test body from running.
        selector = dynamic_cast<TPaintBoxSelector*>(form->ControlByTag(7));
        ASSERT_NE(selector, nullptr);
    }
    void TearDown() override {
        // The form goes first, so that none is alive when the shared resources are freed.
        form.reset();
        TSynthResModule::FreeShared();
    }

    // One frame of the animation service.
    static void NextFrame() {
        // Advancing the clock by one interval makes a frame due; pumping the messages lets it be
        // delivered.
        platform::headless::AdvanceClock(support::FrameInterval());
        platform::PumpMessages();
    }

    std::unique_ptr<TSynthEditorForm> form;
    // Belongs to the form and must not be used after form.reset().
    TPaintBoxSelector* selector = nullptr;
};

TEST_F(FilterPosition, AUserChoiceFadesTheNewLampInOverThirteenFrames) {
    EXPECT_EQ(form->FilterPosFade(), 256.0f) << "fully lit from the start";
    EXPECT_FALSE(form->FilterPosFading());
    const int idle = FrameCallbacks();

    // The second argument asks for the OnChange notification, which is what starts the fade.
    selector->ChangeValue(1, true); // the click's OnChange
    // Read before any frame has passed: the fade has already made its first step, to 20.
    std::vector<float> seen{form->FilterPosFade()};
    EXPECT_EQ(FrameCallbacks(), idle + 1);
    // The click and twelve frames make thirteen steps of 20. The two frames after them show that
    // the value stays at 256.
    for (int frame = 0; frame < 14; ++frame) {
        NextFrame();
        seen.push_back(form->FilterPosFade());
    }
    EXPECT_EQ(seen, (std::vector<float>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 256,
                                        256, 256}))
        << "the first frame comes at once; 260 is cut to 256";
    EXPECT_FALSE(form->FilterPosFading());
    EXPECT_EQ(FrameCallbacks(), idle) << "nothing runs once the lamp is lit";
}

TEST_F(FilterPosition, ASecondClickRestartsTheFadeWithOneCallback) {
    const int idle = FrameCallbacks();
    selector->ChangeValue(1, true);
    NextFrame();
    NextFrame();
    // One step at the click and two frames: 3 * 20.
    EXPECT_EQ(form->FilterPosFade(), 60.0f);

    selector->ChangeValue(0, true);
    EXPECT_EQ(form->FilterPosFade(), 20.0f) << "from dark again, on the other cell";
    EXPECT_EQ(FrameCallbacks(), idle + 1) << "one callback, not two";
    // From 20, twelve more steps reach 260, which is cut to 256, and the callback goes away with
    // the last one.
    for (int frame = 0; frame < 12; ++frame)
        NextFrame();
    EXPECT_EQ(form->FilterPosFade(), 256.0f);
    EXPECT_EQ(FrameCallbacks(), idle);
}

TEST_F(FilterPosition, AValueFromTheHostStartsNoFade) {
    const int idle = FrameCallbacks();
    // Without the notification the value changes but OnChange does not run, so the lamp stays
    // fully lit.
    selector->ChangeValue(1, false);
    EXPECT_EQ(selector->Value(), 1);
    EXPECT_FALSE(form->FilterPosFading());
    EXPECT_EQ(form->FilterPosFade(), 256.0f);
    selector->ChangeValue(1, true); // already selected: no OnChange
    EXPECT_FALSE(form->FilterPosFading());
    EXPECT_EQ(FrameCallbacks(), idle);
}

TEST_F(FilterPosition, DestroyingTheFormDuringAFadeLeavesNoCallback) {
    const int idle = FrameCallbacks();
    selector->ChangeValue(1, true);
    // The fade has just begun, so its callback is still registered. The form has to remove it
    // while being destroyed.
    form.reset();
    EXPECT_EQ(FrameCallbacks(), idle);
    NextFrame(); // would reach a destroyed form
}

TEST_F(FilterPosition, TheBackgroundIsOneRoundedRectangleOverTheSelector) {
    TDIB dib(87, 27, 32, DIBMemory::MemoryOnly);
    // A zeroed bitmap makes untouched pixels recognisable: what is still 0 afterwards was not
    // painted.
    dib.FillRect({0, 0, 87, 27}, 0);
    selector->Canvas().SetTarget(&dib);
    selector->OnPaint(*selector);
    // The bitmap is a local that goes before the selector does, so the canvas must not keep
    // pointing at it.
    selector->Canvas().SetTarget(nullptr);
    // In hexadecimal this is 0x575859, with blue in the lowest byte.
    const std::uint32_t kColour = 5724249; // blue 89, green 88, red 87, written as given
    EXPECT_EQ(PixelAt(dib, 43, 13), kColour);
    EXPECT_EQ(PixelAt(dib, 2, 13), kColour) << "the frame";
    EXPECT_EQ(PixelAt(dib, 43, 0), kColour);
    // The mask leaves out the top byte, so only the colour is compared.
    EXPECT_EQ(PixelAt(dib, 86, 26) & 0xFFFFFF, 0u) << "the panel shows beyond the corner";
    EXPECT_EQ(PixelAt(dib, 0, 0) & 0xFFFFFF, 0u);
}

// The cell's parts: inset 4, a 12-pixel lamp, the caption 16 further right and 2 lower.
TEST_F(FilterPosition, CellsPlaceTheLampAndCaptionByTheDisplayScale) {
    // Worked through at 96 ppi: the lamp starts at 43 + 4 = 47, so its centre is at 47 + 6 = 53.
    // The caption starts at 47 + 16 = 63 and 4 + 2 = 6, and ends 4 short of the right and bottom
    // edges, at 83 and 23.
    const Rect cell{43, 0, 87, 27};
    const TFilterPosLamp at96 = TFilterPosLamp::For(cell, 1.0f, 140.4f, Metrics(96));
    EXPECT_EQ(at96.centreX, 53.0);
    EXPECT_EQ(at96.centreY, 13.5);
    EXPECT_EQ(at96.diameter, 12.0);
    EXPECT_EQ(at96.amount, 140);
    EXPECT_EQ(at96.caption, (Rect{63, 6, 83, 23}));
    // Rounding halves upwards would give 141 here.
    EXPECT_EQ(TFilterPosLamp::For(cell, 1.0f, 140.5f, Metrics(96)).amount, 140) << "ties to even";
    EXPECT_EQ(TFilterPosLamp::For(cell, 0.0f, 256.0f, Metrics(96)).amount, 0)
        << "the other lamp is dark";

    // The same cell at twice the size. Inset, lamp and caption offsets must double with it, to 8,
    // 24, 32 and 4.
    const Rect doubled{86, 0, 174, 54};
    const TFilterPosLamp at192 = TFilterPosLamp::For(doubled, 1.0f, 256.0f, Metrics(192));
    EXPECT_EQ(at192.centreX, 86 + 8 + 12.0);
    EXPECT_EQ(at192.diameter, 24.0);
    EXPECT_EQ(at192.caption, (Rect{86 + 8 + 32, 8 + 4, 174 - 8, 54 - 8}));
}

TEST_F(FilterPosition, TheCaptionIsWrittenInTheSelectorsFont) {
    TDIB dib(87, 27, 32, DIBMemory::MemoryOnly);
    dib.FillRect({0, 0, 87, 27}, 0);
    selector->Canvas().SetTarget(&dib);
    Rect post{43, 0, 87, 27};
    // Cell 1 is painted as the selected one. No click came before, so the form's fade is still at
    // 256 and the lamp is fully lit.
    selector->OnPaintCell(*selector, 1, 1.0f, post);
    selector->Canvas().SetTarget(nullptr);
    // The caption from x = 63; the lamp, lit, in 47..59 around y = 13.5; nothing else.
    int lit = 0, litLamp = 0, elsewhere = 0;
    // Each pixel falls into one of three regions. The lamp spans 7.5 to 19.5 vertically, so rows 7
    // to 19 may hold its softened edge. The caption is judged by the blue byte, the lamp by the
    // red one.
    for (int y = 0; y < 27; ++y) {
        for (int x = 0; x < 87; ++x) {
            const std::uint32_t pixel = PixelAt(dib, x, y);
            if (x >= 63)
                lit += (pixel & 0xFF) > 128 ? 1 : 0;
            else if (x >= 47 && x < 59 && y >= 7 && y < 20)
                litLamp += ((pixel >> 16) & 0xFF) > 200 ? 1 : 0;
            else
                elsewhere += pixel != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20) << "white text";
    EXPECT_GT(litLamp, 20) << "the lit lamp, in the check box's on colour and gloss";
    EXPECT_EQ(elsewhere, 0);
}

TEST(InfoEmblem, TheEmblemFitsItsBoxAndScalesWithTheDisplay) {
    for (const int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        const support::TDispMetrics metrics = Metrics(ppi);
        // The bitmap has spare rows below the emblem, so that its lowest row is found and not
        // merely cut off by the edge.
        const int w = metrics.Scaled(39), h = metrics.Scaled(40) + 4;
        TDIB dib(w, h, 32, DIBMemory::MemoryOnly);
        dib.FillRect({0, 0, w, h}, 0);
        PaintInfoEmblem(dib, metrics);
        // Rows are scanned downwards, so the last hit is the lowest painted row. An empty bitmap
        // leaves -1 and fails. At 96 ppi the outline ends at 37.5, which partly covers row 37.
        int lowest = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (PixelAt(dib, x, y) != 0)
                    lowest = y;
        // The plate reaches 37 design pixels down, its outline half a pixel further.
        EXPECT_EQ(lowest, metrics.Scaled(37)) << "every coordinate goes through Scaled";
        const std::uint32_t guard = PixelAt(dib, metrics.Scaled(12), metrics.Scaled(27));
        EXPECT_EQ(guard & 0xFFFFFF, 0xFFA830u) << "the cross-guard in the pressed knob's orange";
        const std::uint32_t blade = PixelAt(dib, metrics.Scaled(18), metrics.Scaled(16));
        EXPECT_GT(blade & 0xFF, 200u) << "a light blade";
        EXPECT_EQ(PixelAt(dib, 1, 1), 0u) << "outside the plate";
    }
}

} // namespace
} // namespace varnel
