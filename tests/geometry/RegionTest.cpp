// Regions against a grid of pixels: the one model of what a region holds.
#include "geometry/Region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace varnel {
namespace {

TEST(Region, MatchesAPixelGridUnderRandomEdits) {
    std::mt19937 rng(7);
    // Right and bottom are exclusive, so 24 is a legal edge of the 24 x 24 grid although no pixel
    // has that index.
    std::uniform_int_distribution<int> coord(0, 24);
    for (int round = 0; round < 40; ++round) {
        Region region;
        bool grid[24][24] = {};
        for (int step = 0; step < 12; ++step) {
            int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
            // Equal draws give a rectangle without pixels; the loops below then leave the grid
            // alone, and the region has to stay unchanged as well.
            const Rect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
            const bool add = step % 3 != 2;
            add ? region.Add(r) : region.Subtract(r);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    grid[y][x] = add;
        }
        long long expected = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                expected += grid[y][x];
                ASSERT_EQ(region.Contains({x, y}), grid[y][x]) << x << "," << y;
            }
        }
        // Contains cannot tell whether a pixel is covered twice, the area can.
        ASSERT_EQ(region.Area(), expected) << "rectangles overlap";
    }
}

} // namespace
} // namespace varnel
