// Once the block size is announced, rendering allocates nothing and takes no lock.
#include "AllocationProbe.h"
#include "PlugFixture.h"

#include <mutex>
#include <random>
#include <vector>

namespace varnel {
namespace {

using RenderAllocation = PlugFixture;

TEST_F(RenderAllocation, NoAllocationOrLockWhileRendering) {
    plug->HandleRequest(VARNEL_REQ_SAMPLE_RATE, 0, 48000);
    plug->HandleRequest(VARNEL_REQ_BLOCK_SIZE, 0, 512);
    // Raw values by parameter index. They put the filter, squarize and the puncher all to work, so
    // the renders below pass through each of these stages.
    const std::pair<int, int> settings[] = {{3, 1},    {5, 30000}, {6, 40000}, {2, 20000},
                                            {9, 3000}, {10, 5000}, {11, 9000}, {1, 90}};
    for (auto [index, value] : settings)
        Store(index, value);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<VarnelStereoFrame> in(4096);
    for (auto& frame : in)
        frame = {sample(random), sample(random)};
    std::vector<VarnelStereoFrame> out(in.size());

    for (int position : {0, 1}) {
        plug->HandleParameter(param::FilterPosition, position, VARNEL_PF_STORE);
        // Made after the position is stored and the vectors are filled, so that it counts only
        // what the renders do.
        const test::AllocationProbe probe;
        // The vectors hold 4096 frames, so no count here may be larger.
        for (std::int32_t count : {1, 64, 512, 4096}) { // 4096 is above the announced size
            plug->RenderBlock(in.data(), out.data(), count);
            // Input and output are the same buffer here, so rendering in place is held to the same
            // rule.
            plug->RenderBlock(out.data(), out.data(), count);
        }
        EXPECT_EQ(probe.Allocations(), 0) << "filter position " << position;
        EXPECT_EQ(probe.Frees(), 0);
        EXPECT_EQ(probe.Locks(), 0);
    }
}

// Guards the test above: a probe that counted nothing would let its zeros pass.
TEST_F(RenderAllocation, TheProbeSeesAllocationsAndLocks) {
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
    std::int64_t locks = 0;
    {
        const test::AllocationProbe probe;
        // Called directly: a new-expression and its delete may be left out by the compiler.
        void* memory = ::operator new(16);
        ::operator delete(memory);
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        // Copied out while the probe is alive, so that nothing the assertions do can enter the
        // counts.
        allocations = probe.Allocations();
        frees = probe.Frees();
        locks = probe.Locks();
    }
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(locks, 1);
}

} // namespace
} // namespace varnel
