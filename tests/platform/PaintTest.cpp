/*
 * Turns invalidated areas into WM_PAINT requests and checks which rectangles are asked for, which
 * pixels change and when no paint comes. The tests mark areas dirty, let the owner thread pump its
 * messages, then compare the requests stored by the window's handler with pixels read back from
 * the window. The last test takes its message with GetMessage, because it is about ending a
 * blocked wait.
 */
#include "BlockedLoop.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnel::platform {
namespace {

using test::TestWindow;

// A window that fills what it is asked to paint with one colour and records each request.
struct PaintingWindow : TestWindow {
    std::vector<PaintRequest> requests;
    std::vector<std::vector<Rect>> rects;
    std::uint32_t colour = 0xFF0000FF;

    PaintingWindow(Rect bounds, bool visible) : TestWindow(0, bounds, visible) {
        handler = [this](const Message& m) {
            if (m.message != WM_PAINT)
                return std::intptr_t{0};
            const auto& r = *reinterpret_cast<const PaintRequest*>(m.lParam);
            requests.push_back(r);
            // The stored request keeps just a pointer to its rectangles, so they are copied here;
            // rects[i] belongs to requests[i].
            rects.emplace_back(r.rects, r.rects + r.rectCount);
            for (int i = 0; i < r.rectCount; ++i) {
                for (int y = r.rects[i].top; y < r.rects[i].bottom; ++y) {
                    // The stride counts bytes, so the row offset is added to a byte pointer before
                    // the cast to pixels.
                    auto* row = reinterpret_cast<std::uint32_t*>(
                        reinterpret_cast<std::uint8_t*>(r.pixels) + y * r.stride);
                    for (int x = r.rects[i].left; x < r.rects[i].right; ++x)
                        row[x] = colour;
                }
            }
            return std::intptr_t{0};
        };
    }

    // Gives 0 when no pixels could be read; otherwise x and y must lie inside the window, as the
    // index is not checked.
    std::uint32_t PixelAt(int x, int y) const {
        int w = 0;
        int h = 0;
        const auto pixels = ReadWindowPixels(handle, w, h);
        return pixels.empty() ? 0 : pixels[static_cast<std::size_t>(y) * w + x];
    }
};

TEST(Paint, InvalidationsMergeIntoOnePaintOfTheDirtyPart) {
    PaintingWindow w({0, 0, 40, 30}, true);
    PumpMessages();
    ASSERT_EQ(w.requests.size(), 1u) << "a shown window paints in full first";
    EXPECT_EQ(w.requests[0].bounds, (Rect{0, 0, 40, 30}));
    EXPECT_EQ(w.requests[0].width, 40);
    EXPECT_EQ(w.requests[0].stride, 160);

    w.colour = 0xFF00FF00;
    const Rect a{2, 2, 6, 6};
    const Rect b{4, 4, 10, 8};
    const Rect outside{35, 25, 90, 90};
    InvalidateRect(w.handle, &a);
    InvalidateRect(w.handle, &b);
    InvalidateRect(w.handle, &outside);
    Region pending;
    ASSERT_TRUE(GetUpdateRegion(w.handle, pending));
    // The first two areas are 4x4 and 6x4 and share 2x2; the third is cut to {35, 25, 40, 30},
    // which is 5x5. That makes 61.
    EXPECT_EQ(pending.Area(), 16 + 24 - 4 + 25) << "overlap counted once, clipped to the client";
    PumpMessages();
    ASSERT_EQ(w.requests.size(), 2u);
    // The bounds enclose all three areas, so they also cover clean pixels such as (20, 20).
    EXPECT_EQ(w.requests[1].bounds, (Rect{2, 2, 40, 30}));
    Region painted;
    for (const Rect& r : w.rects[1])
        painted.Add(r);
    // Comparing areas leaves open how the region is split into rectangles.
    EXPECT_EQ(painted.Area(), pending.Area());

    // The buffer is retained: what was not dirty keeps the first paint.
    EXPECT_EQ(w.PixelAt(3, 3), 0xFF00FF00u);
    EXPECT_EQ(w.PixelAt(9, 7), 0xFF00FF00u);
    EXPECT_EQ(w.PixelAt(20, 20), 0xFF0000FFu);
    EXPECT_EQ(w.PixelAt(36, 26), 0xFF00FF00u);
    EXPECT_EQ(w.PixelAt(10, 8), 0xFF0000FFu) << "right and bottom edges are outside";

    ValidateRect(w.handle, nullptr);
    InvalidateRect(w.handle, &a);
    ValidateRect(w.handle, &a);
    PumpMessages();
    EXPECT_EQ(w.requests.size(), 2u) << "validated before the paint came";
}

TEST(Paint, HiddenWindowsWaitAndResizingRepaintsAll) {
    PaintingWindow w({0, 0, 20, 20}, false);
    InvalidateRect(w.handle, nullptr);
    PumpMessages();
    EXPECT_TRUE(w.requests.empty());
    ShowWindow(w.handle, true);
    PumpMessages();
    ASSERT_EQ(w.requests.size(), 1u);

    // The new bounds are 30 wide and 10 high at another origin, so both a move and a size message
    // are due, before any pumping.
    SetWindowBounds(w.handle, {5, 5, 35, 15});
    EXPECT_EQ(w.Only(WM_MOVE).size(), 1u);
    ASSERT_EQ(w.Only(WM_SIZE).size(), 1u);
    EXPECT_EQ(PointFromParam(w.Only(WM_SIZE)[0].lParam), (Point{30, 10}));
    PumpMessages();
    ASSERT_EQ(w.requests.size(), 2u);
    EXPECT_EQ(w.requests[1].bounds, (Rect{0, 0, 30, 10}));
    EXPECT_EQ(w.requests[1].stride, 120);

    // A child hidden through its parent is not painted either.
    TestWindow child(w.handle, {0, 0, 5, 5}, true);
    ShowWindow(w.handle, false);
    EXPECT_FALSE(IsWindowVisible(child.handle));
    // Shown is the child's own state, while visible also depends on its parent.
    EXPECT_TRUE(IsWindowShown(child.handle));
    PumpMessages();
    EXPECT_TRUE(child.Only(WM_PAINT).empty());
}

TEST(Paint, InvalidatingFromAnotherThreadWakesTheOwner) {
    PaintingWindow w({0, 0, 8, 8}, true);
    PumpMessages();
    std::thread other = varnel::test::OnceTheLoopBlocks([&] { InvalidateRect(w.handle, nullptr); });
    Message msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessage(msg);
    // The lambda refers to w, so the thread has to end before w does.
    other.join();
    EXPECT_EQ(w.requests.size(), 2u);
}

} // namespace
} // namespace varnel::platform
