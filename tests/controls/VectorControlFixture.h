#pragma once

// Painting a vector control straight into a bitmap at a chosen display density, with the
// editor's settings, and reading its pixels back.

#include "controls/VectorSlider.h"
#include "controls/VectorWheel.h"
#include "graphics/DIB.h"
#include "graphics/PngWriter.h"
#include "platform/Headless.h"
#include "platform/Messages.h"
#include "support/DisplayMetrics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace varnel::test {

// The editor's panel colour, which the transparent controls sit on.
constexpr TColor kPanel = 5921369;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb RgbOf(TColor c) {
    return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

inline bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline const support::TDispMetrics& MetricsFor(int ppi) {
    static const support::TDispMetrics at96 = support::TDispMetrics::FromPpi(96, {}, 1080);
    static const support::TDispMetrics at192 = support::TDispMetrics::FromPpi(192, {}, 1080);
    return ppi == 192 ? at192 : at96;
}

// The control painted over the panel colour, in a bitmap of its outside size.
class Picture {
public:
    Picture(TControl& control, const Rect& outside)
        : dib_(std::max(outside.right, 1), std::max(outside.bottom, 1), 32, DIBMemory::MemoryOnly) {
        dib_.FillRect({0, 0, dib_.Width(), dib_.Height()}, ColorToPixel(kPanel));
        control.PaintInto(dib_);
    }
    Rgb At(int x, int y) const {
        const std::uint8_t* p = dib_.PixelAddress(x, y);
        return {p[2], p[1], p[0]};
    }
    int Width() const { return dib_.Width(); }
    int Height() const { return dib_.Height(); }
    void Save(const std::string& name) const {
        const std::filesystem::path dir = VARNEL_TEST_OUTPUT_DIR;
        std::filesystem::create_directories(dir);
        EXPECT_EQ(WritePng(dib_, (dir / (name + ".png")).string()), "");
    }

private:
    TDIB dib_;
};

// The properties the editor's form gives its knobs.
inline void ApplyKnobSet(TVectorWheel& knob) {
    knob.SetOptions({TWheelOption::wwSmoothing, TWheelOption::wwBigLine});
    knob.SetSlowMotionDiv(16);
    knob.SetHotSideX(5);
    knob.SetHotSideY(5);
    knob.SetRailStyle(TVectorWheelRailStyle::VWR_None);
    knob.SetPointerStyle(TVectorWheelPointerStyle::VWP_LongLine);
    knob.SetFillColor(clWhite);
    knob.SetGearColor(-11712449);
    knob.SetCapColor(5921369);
    knob.SetStartAngle(4.263589859008789f);
    knob.SetEndAngle(5.161188125610352f);
}

// And its sliders.
inline void ApplySliderSet(TVectorSlider& slider) {
    slider.SetOptions(
        {TWheelOption::wwSmoothing, TWheelOption::wwNoPress, TWheelOption::wwBigLine});
    slider.SetMoveSpeed(8);
    slider.SetSlowMotionDiv(16);
    slider.SetRulerSmallSteps(1);
    slider.SetRailColor(8553090);
    slider.SetHandleSize(27);
    slider.SetRulerStyle(TVectorSliderRulerStyle::VSRU_RulerIn);
    slider.SetRailStyle(TVectorSliderRailStyle::VSR_Carved);
    slider.SetHandleStyle(TVectorSliderHandleStyle::VSH_ClassicAlt);
}

// Runs the animation frames of the virtual clock.
inline void RunFrames(int ms) {
    for (int t = 0; t < ms; t += 16) {
        platform::headless::AdvanceClock(16);
        platform::PumpMessages();
    }
}

} // namespace varnel::test
