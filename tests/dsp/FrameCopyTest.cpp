/*
 * Checks the plain block copy and the copy that also reports silence, for each kernel the machine
 * can run and through the dispatched entry points. Each case places its frames inside a larger
 * buffer of guard words, runs the routine, then compares bits and looks for guards that changed.
 * Counts and start offsets vary together, so vector loops meet misaligned starts and short tails.
 * The silence answers are also held against IsSilent on random blocks.
 */
#include "dsp/FrameCopy.h"

#include "dsp/SoundProcs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace varnel {
namespace {

// Read as a float this pattern is about -6.3e18, so it is loud. A silence check that let values
// beyond the block count would answer false for a quiet block.
constexpr uint32_t kGuard = 0xDEADBEEFu;
constexpr int kMaxOffset = 8; // floats: covers every 4-byte offset within 32 bytes
constexpr int kGuardFloats = 64;

std::vector<CopyKernel> Kernels() {
    std::vector<CopyKernel> kernels = {CopyKernel::Sse2};
    // AVX2 is listed only when the CPU reports it, because its instructions would end the whole
    // test program elsewhere.
    if (CpuHasAvx2()) {
        kernels.push_back(CopyKernel::Avx2);
    }
    return kernels;
}

const char* Name(CopyKernel kernel) {
    // Every kernel other than Avx2 prints as sse2, so a new enumerator needs its own case here.
    return kernel == CopyKernel::Avx2 ? "avx2" : "sse2";
}

// A float buffer, 64-byte aligned, with a block of frames at a chosen float offset and guard
// values everywhere else.
class GuardedBlock {
public:
    // The sizes leave room for the furthest start: 64 guards, up to 15 floats of alignment and an
    // offset of up to 7 put the block at index 86 at most. The storage is 152 floats longer than
    // the block, so at least 66 guards follow it. offset_ is computed from storage_.data(), which
    // works because storage_ is declared, and so built, first.
    GuardedBlock(int32_t frames, int offset)
        : storage_(static_cast<size_t>(kGuardFloats + 16 + kMaxOffset + 2 * frames + kGuardFloats)),
          offset_(kGuardFloats + AlignmentFloats(storage_.data()) + offset), frames_(frames) {
        // The block itself starts as guards too, so a destination frame that the copy skips keeps
        // a value the source is unlikely to hold.
        for (auto& value : storage_) {
            value = std::bit_cast<float>(kGuard);
        }
    }

    StereoFrame* Frames() { return reinterpret_cast<StereoFrame*>(Floats()); }
    float* Floats() { return storage_.data() + offset_; }
    // Raw bits, since float comparison would call two identical NaNs different and take -0 for +0.
    uint32_t Word(int32_t index) const {
        return std::bit_cast<uint32_t>(storage_[static_cast<size_t>(offset_ + index)]);
    }

    bool GuardsIntact() const {
        for (size_t i = 0; i < storage_.size(); ++i) {
            // Signed, so that storage ahead of the block gives a negative index and is checked
            // like the storage behind it.
            const auto index = static_cast<int64_t>(i) - offset_;
            if ((index < 0 || index >= 2 * frames_) &&
                std::bit_cast<uint32_t>(storage_[i]) != kGuard) {
                return false;
            }
        }
        return true;
    }

private:
    // Floats from p to the next 64-byte boundary.
    static int AlignmentFloats(const float* p) {
        // The outer modulo turns a full 64 into 0 for an address already on the boundary. An
        // address 16 bytes past one gives 48 bytes, so 12 floats.
        return static_cast<int>((64 - reinterpret_cast<uintptr_t>(p) % 64) % 64 / 4);
    }

    std::vector<float> storage_;
    int offset_ = 0;
    int32_t frames_ = 0;
};

void FillQuiet(float* values, int32_t count, std::mt19937& random) {
    // All lie within 1e-6 in magnitude. The negative zero and the two subnormals matter for the
    // bit comparison: arithmetic that flushed them would show.
    const float quiet[] = {0.0f, -0.0f, 1e-6f, -1e-6f, 3e-7f, -9.9e-7f, 1e-40f, -1e-45f};
    std::uniform_int_distribution<int> pick(0, 7);
    for (int32_t i = 0; i < count; ++i) {
        values[i] = quiet[pick(random)];
    }
}

// Counts sit on and beside multiples of the 2 frames an SSE register holds and the 4 an AVX
// register holds, so main loops, tails and the empty block all get their turn.
const int32_t kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 31, 33, 64, 127, 512, 515};

TEST(CopyFrames, CopiesEveryCountAtEveryAlignment) {
    std::mt19937 random(1);
    for (const CopyKernel kernel : Kernels()) {
        for (const int32_t count : kCounts) {
            for (int sourceOffset = 0; sourceOffset < kMaxOffset; ++sourceOffset) {
                for (int destinationOffset = 0; destinationOffset < kMaxOffset;
                     ++destinationOffset) {
                    // In 56 of the 64 offset pairs the two blocks are misaligned differently, so
                    // aligning one of them does not align the other.
                    GuardedBlock source(count, sourceOffset);
                    GuardedBlock destination(count, destinationOffset);
                    for (int32_t i = 0; i < 2 * count; ++i) {
                        // NaN patterns can occur here, so the copy has to move bits without
                        // arithmetic. The cast is there because the generator's result type may be
                        // wider than 32 bits.
                        source.Floats()[i] = std::bit_cast<float>(static_cast<uint32_t>(random()));
                    }
                    CopyFramesWith(kernel, source.Frames(), destination.Frames(), count);
                    for (int32_t i = 0; i < 2 * count; ++i) {
                        ASSERT_EQ(destination.Word(i), source.Word(i))
                            << Name(kernel) << " count " << count << " at " << i;
                    }
                    ASSERT_TRUE(destination.GuardsIntact())
                        << Name(kernel) << " count " << count << " offsets " << sourceOffset << "/"
                        << destinationOffset;
                }
            }
        }
    }
}

TEST(CopyFrames, DispatchedCopyMatches) {
    GuardedBlock source(100, 1);
    GuardedBlock destination(100, 6);
    for (int32_t i = 0; i < 200; ++i) {
        source.Floats()[i] = static_cast<float>(i);
    }
    CopyFrames(source.Frames(), destination.Frames(), 100);
    EXPECT_EQ(std::memcmp(source.Floats(), destination.Floats(), 800), 0);
    EXPECT_TRUE(destination.GuardsIntact());
    // A negative count must behave like an empty block. Turned into an unsigned size it would
    // become enormous and run over the guards.
    CopyFrames(source.Frames(), destination.Frames(), -3);
    EXPECT_TRUE(destination.GuardsIntact());
}

TEST(CopyIfSilent, SilentBlocksAreCopiedAtEveryAlignment) {
    std::mt19937 random(2);
    for (const CopyKernel kernel : Kernels()) {
        for (const int32_t count : kCounts) {
            for (int sourceOffset = 0; sourceOffset < kMaxOffset; ++sourceOffset) {
                for (int destinationOffset = 0; destinationOffset < kMaxOffset;
                     ++destinationOffset) {
                    GuardedBlock source(count, sourceOffset);
                    GuardedBlock destination(count, destinationOffset);
                    FillQuiet(source.Floats(), 2 * count, random);
                    ASSERT_TRUE(
                        CopyIfSilentWith(kernel, source.Frames(), destination.Frames(), count))
                        << Name(kernel) << " count " << count;
                    for (int32_t i = 0; i < 2 * count; ++i) {
                        ASSERT_EQ(destination.Word(i), source.Word(i))
                            << Name(kernel) << " count " << count << " at " << i;
                    }
                    ASSERT_TRUE(destination.GuardsIntact());
                    ASSERT_TRUE(source.GuardsIntact());
                }
            }
        }
    }
}

// One loud value anywhere in the block: not silent, the source unchanged, nothing written past
// the block, in place or not.
TEST(CopyIfSilent, OneLoudValueAnywhereIsNotSilent) {
    const float loud[] = {1.1e-6f,
                          -1.1e-6f,
                          std::nextafter(1e-6f, 1.0f),
                          1.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(3);
    for (const CopyKernel kernel : Kernels()) {
        for (const int32_t count : {1, 2, 3, 8, 9, 16, 17, 40, 67}) {
            for (int32_t at = 0; at < 2 * count; ++at) {
                // Value and offset both follow the position: at = 12 picks loud[4], positive
                // infinity, with source offset 4 and destination offset 7.
                const float value = loud[static_cast<size_t>(at) % std::size(loud)];
                const int offset = at % kMaxOffset;
                GuardedBlock source(count, offset);
                GuardedBlock destination(count, (offset + 3) % kMaxOffset);
                FillQuiet(source.Floats(), 2 * count, random);
                source.Floats()[at] = value;
                std::vector<float> before(static_cast<size_t>(2 * count));
                std::memcpy(before.data(), source.Floats(), before.size() * 4);

                EXPECT_FALSE(CopyIfSilentWith(kernel, source.Frames(), destination.Frames(), count))
                    << Name(kernel) << " count " << count << " loud at " << at;
                // After a false answer the destination frames are not compared, so their contents
                // are left open; only the guards have to hold.
                EXPECT_TRUE(destination.GuardsIntact()) << Name(kernel) << " count " << count;
                EXPECT_EQ(std::memcmp(before.data(), source.Floats(), before.size() * 4), 0);

                EXPECT_FALSE(CopyIfSilentWith(kernel, source.Frames(), source.Frames(), count))
                    << Name(kernel) << " in place, count " << count << " loud at " << at;
                EXPECT_EQ(std::memcmp(before.data(), source.Floats(), before.size() * 4), 0);
                EXPECT_TRUE(source.GuardsIntact());
            }
        }
    }
}

// Random blocks with values around the threshold: the answer is always IsSilent's.
TEST(CopyIfSilent, AgreesWithIsSilent) {
    std::mt19937 random(4);
    std::uniform_int_distribution<int32_t> counts(0, 600);
    // A block of 300 frames has about 1.2 of its 600 values replaced, and two of the six edge
    // values are loud. That leaves a good share of blocks on either side of the answer.
    std::bernoulli_distribution rare(0.002);
    const float edge[] = {1e-6f, -1e-6f, std::nextafter(1e-6f, 1.0f), -0.0f, 2e-6f, 0.0f};
    for (const CopyKernel kernel : Kernels()) {
        int silentBlocks = 0;
        for (int round = 0; round < 400; ++round) {
            const int32_t count = counts(random);
            GuardedBlock source(count, round % kMaxOffset);
            // The destination offset moves on every eighth round, so 64 rounds cover all offset
            // pairs.
            GuardedBlock destination(count, (round / kMaxOffset) % kMaxOffset);
            FillQuiet(source.Floats(), 2 * count, random);
            for (int32_t i = 0; i < 2 * count; ++i) {
                if (rare(random)) {
                    source.Floats()[i] = edge[random() % std::size(edge)];
                }
            }
            // IsSilent counts floats, not frames, hence the doubling.
            const bool expected = IsSilent(source.Floats(), 2 * count, kSilenceThreshold);
            silentBlocks += expected ? 1 : 0;
            ASSERT_EQ(CopyIfSilentWith(kernel, source.Frames(), destination.Frames(), count),
                      expected)
                << Name(kernel) << " round " << round;
            // Runs before the contents are compared, so the memcmp below would also notice a
            // source changed by the in-place call.
            ASSERT_EQ(CopyIfSilentWith(kernel, source.Frames(), source.Frames(), count), expected);
            ASSERT_TRUE(destination.GuardsIntact());
            if (expected) {
                ASSERT_EQ(std::memcmp(source.Floats(), destination.Floats(),
                                      static_cast<size_t>(count) * 8),
                          0);
            }
        }
        // Both answers must have been exercised for the comparison to mean anything.
        EXPECT_GT(silentBlocks, 20);
        EXPECT_LT(silentBlocks, 380);
    }
}

TEST(CopyIfSilent, DispatchedRoutineAndEmptyBlocks) {
    GuardedBlock source(50, 1);
    GuardedBlock destination(50, 2);
    std::mt19937 random(5);
    FillQuiet(source.Floats(), 100, random);
    EXPECT_TRUE(CopyIfSilent(source.Frames(), destination.Frames(), 50));
    EXPECT_EQ(std::memcmp(source.Floats(), destination.Floats(), 400), 0);
    // Index 99 is the right channel of the last of the 50 frames, the easiest place for a loop to
    // miss.
    source.Floats()[99] = 0.5f;
    EXPECT_FALSE(CopyIfSilent(source.Frames(), destination.Frames(), 50));

    // With no frames the entire storage is guards, so a single write anywhere in it shows. The
    // source still holds its loud value, yet the answer must be true.
    GuardedBlock untouched(0, 0);
    EXPECT_TRUE(CopyIfSilent(source.Frames(), untouched.Frames(), 0));
    EXPECT_TRUE(CopyIfSilent(source.Frames(), untouched.Frames(), -1));
    EXPECT_TRUE(untouched.GuardsIntact());
}

} // namespace
} // namespace varnel
