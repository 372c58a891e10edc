/*
 * Puts a coloured panel in a headless window and lets a test see what a repaint touched. Setup
 * sizes the panel without showing it; the test adds its children and then calls Show, which paints
 * the window once, requires that no dirty area is left and empties the logs. From then on a test
 * changes something, reads the dirty region, repaints, and compares paint counts, logged clip
 * rectangles and window pixels.
 */
#pragma once

// A composing panel (a top-level window of the headless backend) with windowless children
// that fill their shape with one colour and log where they were painted.

#include "controls/ExtraQuickCustomControl.h"
#include "controls/QuickGraphicControl.h"
#include "graphics/DIB.h"
#include "graphics/PngWriter.h"
#include "platform/Paint.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnel::test {

// Fills its client area with its colour.
class TTestPanel : public TExtraQuickCustomControl {
public:
    using TExtraQuickCustomControl::TExtraQuickCustomControl;
    void Paint() override {
        ++paints;
        Canvas().Target()->FillRect(ClientRect(), ColorToPixel(Color()));
    }
    int paints = 0;
};

enum class Shape { Block, Disc };

class TTestBlock : public TQuickGraphicControl {
public:
    TTestBlock(TComponent* owner, std::uint32_t pixel, Shape shape = Shape::Block)
        : TQuickGraphicControl(owner), pixel_(pixel), shape_(shape) {}
    void Paint() override {
        TDIB& target = *Canvas().Target();
        clips.push_back(target.GetClipRect());
        if (shape_ == Shape::Block) {
            target.FillRect(ClientRect(), pixel_);
            return;
        }
        // The radius comes from the width alone and stops one pixel short of the edge: a block 20
        // wide gets radius 9 about x 10. Inner radius 0 makes the ring a full disc.
        const float r = Width() / 2.0f;
        target.Ring(r, Height() / 2.0f, 0.0f, r - 1.0f, pixel_);
    }
    std::vector<Rect> clips; // one per paint, in client coordinates

private:
    std::uint32_t pixel_;
    Shape shape_;
};

class QuickPanel : public ::testing::Test {
protected:
    static constexpr Point kOrigin{200, 150};

    void SetUp() override {
        panel.SetQuickFlags(panel.QuickFlags() | qf::NoFlicker | qf::CompositionRoot);
        panel.SetColor(0x306090); // red 0x90, green 0x60, blue 0x30
        panel.SetBounds(kOrigin.x, kOrigin.y, 160, 100);
    }
    void TearDown() override { platform::PumpMessages(); }

    // Shows the panel and paints it in full, so that what follows starts clean.
    void Show() {
        panel.SetVisible(true);
        panel.HandleNeeded();
        platform::UpdateWindow(panel.Handle());
        // A failed ASSERT here leaves Show but not the test that called it, and the logs are then
        // not cleared.
        ASSERT_FALSE(platform::GetUpdateRegion(panel.Handle(), dirty_));
        ClearLogs();
    }
    void ClearLogs() {
        panel.paints = 0;
        for (TControl* child : panel.Controls()) {
            if (auto* block = dynamic_cast<TTestBlock*>(child))
                block->clips.clear();
        }
    }
    Region Dirty() {
        platform::GetUpdateRegion(panel.Handle(), dirty_);
        return dirty_;
    }
    void Repaint() { platform::UpdateWindow(panel.Handle()); }
    std::uint32_t PixelAt(int x, int y) {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> pixels =
            platform::ReadWindowPixels(panel.Handle(), width, height);
        // Rows lie one after another: in a window 160 wide, (5, 2) is element 325. The caller
        // keeps x and y inside the window.
        return pixels.empty() ? 0 : pixels[static_cast<std::size_t>(y) * width + x];
    }
    // The panel's last picture, for a person to look at.
    void SavePicture(const std::string& name) {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels =
            platform::ReadWindowPixels(panel.Handle(), width, height);
        ASSERT_FALSE(pixels.empty());
        TDIB dib(width, height, 32, DIBMemory::MemoryOnly);
        dib.UseExternalBits(reinterpret_cast<std::uint8_t*>(pixels.data()));
        const std::filesystem::path dir = VARNEL_TEST_OUTPUT_DIR;
        std::filesystem::create_directories(dir);
        EXPECT_EQ(WritePng(dib, (dir / (name + ".png")).string()), "");
        // The vector owns the bits, so the bitmap lets go of them before either is destroyed.
        dib.UseExternalBits(nullptr);
    }
    TTestBlock& AddBlock(const Rect& bounds, std::uint32_t pixel, Shape shape = Shape::Block) {
        blocks.push_back(std::make_unique<TTestBlock>(nullptr, pixel, shape));
        TTestBlock& block = *blocks.back();
        block.SetBoundsRect(bounds);
        block.SetParent(&panel);
        return block;
    }

    TTestPanel panel;
    // Declared after the panel, so the blocks are destroyed while their parent still exists.
    std::vector<std::unique_ptr<TTestBlock>> blocks;

private:
    Region dirty_;
};

// Compares the covered area, not how it is split into rectangles. Nothing left after the
// subtraction means that region lies inside expected, and equal areas then make them the same: 10
// by 10 inside 10 by 20 leaves nothing, but 100 is not 200.
inline bool SameArea(const Region& region, const Region& expected) {
    Region both = region;
    for (const Rect& r : expected.Rects())
        both.Subtract(r);
    return both.Empty() && region.Area() == expected.Area();
}

} // namespace varnel::test
