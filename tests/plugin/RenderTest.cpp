// RenderBlock as the host calls it, compared bit for bit with values worked out by hand.
#include "ModuleTest.h"

#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace varnel::host {
namespace {

using Frames = std::vector<VarnelStereoFrame>;

// The same seed gives the same frames on each call. Left is drawn before right, because a braced
// list is evaluated in order.
Frames Noise(std::size_t count, std::uint32_t seed, float amplitude = 0.5f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    Frames frames(count);
    for (auto& frame : frames)
        frame = {sample(random), sample(random)};
    return frames;
}

// Compares both floats of a frame as one 64-bit pattern. Unlike ==, this tells -0 from +0 and lets
// a NaN match an identical NaN.
bool SameBits(const Frames& a, const Frames& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    }
    return true;
}

class Render : public ModuleTest {
protected:
    // Each call gives a new instance with its own filter and puncher state, at 44100 Hz and with
    // the block size announced before any parameter is set.
    std::unique_ptr<PluginInstance> Effect(std::int32_t blockSize = 512) {
        auto plug = Create(host_);
        plug->Request(VARNEL_REQ_SAMPLE_RATE, 0, 44100);
        plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, blockSize);
        return plug;
    }
    static void Set(const PluginInstance& plug, std::initializer_list<std::pair<int, int>> values) {
        // The pairs are stored in the order given, so a later Set can override single values of
        // WetOnly or EverythingOn.
        for (auto [index, value] : values)
            plug.Parameter(index, value, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    }
    // Fully wet, unity gain, no squarize: the wet path alone reaches the output.
    static void WetOnly(const PluginInstance& plug) { Set(plug, {{1, 128}, {0, 127}, {2, 0}}); }
    static void EverythingOn(const PluginInstance& plug) {
        // The filter position (7) and Relation (8) are not set and keep their defaults, so the
        // Impact stored here stands on its own.
        Set(plug, {{3, 1},
                   {4, 0},
                   {5, 40000},
                   {6, 20000},
                   {2, 20000},
                   {9, 3000},
                   {10, 5000},
                   {11, 10000},
                   {1, 100},
                   {0, 127}});
    }
    // Takes its input by value, so the plug reads a copy and the caller's frames can be used again
    // for another instance.
    static Frames Rendered(const PluginInstance& plug, Frames in) {
        Frames out(in.size());
        plug.Render(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
        return out;
    }

    // A fixture member, so it outlives the instances, which are locals of the tests.
    TestHost host_;
};

TEST_F(Render, ASilentBlockPassesUntouchedWhateverTheSettings) {
    auto plug = Effect();
    EverythingOn(*plug);
    Set(*plug, {{0, 0}}); // gain 0 would zero anything that went through the stages
    // No value here exceeds 1e-6 in size, and 1e-6 itself still counts as silent. The -0 and the
    // tiny 1e-40 would show any arithmetic done on the way.
    const Frames silent = {{1e-6f, -1e-6f}, {0.0f, -0.0f}, {1e-40f, -3e-7f}, {5e-7f, 0.0f}};

    EXPECT_TRUE(SameBits(Rendered(*plug, silent), silent));
    Frames inPlace = silent;
    plug->Render(inPlace.data(), inPlace.data(), 4);
    EXPECT_TRUE(SameBits(inPlace, silent));

    Frames loud = silent;
    // Only the last frame is raised, yet all four must come out as zero: the decision is made for
    // the whole block.
    loud[3].right = 1.1e-6f;
    for (const auto& frame : Rendered(*plug, loud))
        EXPECT_EQ(frame.left + frame.right, 0.0f) << "one value above 1e-6 and the stages run";
    Frames notFinite = silent;
    notFinite[1].left = std::nanf("");
    // Only the right side is checked, because a NaN stays NaN even when multiplied by gain 0.
    for (const auto& frame : Rendered(*plug, notFinite))
        EXPECT_EQ(frame.right, 0.0f);
}

TEST_F(Render, NothingIsWrittenForAnEmptyOrNegativeCount) {
    auto plug = Effect();
    Frames in = Noise(4, 1);
    // 7 is a marker that stays in place only if nothing is written. A negative count must not be
    // taken for a huge unsigned one.
    Frames out(4, {7.0f, 7.0f});
    for (std::int32_t count : {0, -1, -512})
        plug->Render(in.data(), out.data(), count);
    for (const auto& frame : out)
        EXPECT_EQ(frame.left, 7.0f);
}

TEST_F(Render, SquarizeRoundsToTheGridWithTiesToEven) {
    auto plug = Effect();
    WetOnly(*plug);
    Set(*plug, {{2, 32768}}); // one step
    // With one step the grid is the whole numbers: 0.5 and 2.5 are ties and go to 0 and 2, while
    // 0.8 goes to 1 and 0.49 to 0.
    const Frames in = {{0.5f, 1.5f}, {-0.5f, -1.5f}, {2.5f, 0.8f}, {-0.8f, 0.49f}};
    const Frames expected = {{0.0f, 2.0f}, {0.0f, -2.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
    const Frames out = Rendered(*plug, in);
    EXPECT_TRUE(SameBits(out, expected));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out[1].left), 0u) << "-0.5 gives +0";
}

TEST_F(Render, OneStepTurnsASineIntoThreeLevels) {
    auto plug = Effect();
    WetOnly(*plug);
    Set(*plug, {{2, 32768}});
    // 441 frames hold exactly one period of 100 Hz at 44100 Hz.
    Frames sine(441);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        const float s = 0.8f * std::sin(2.0f * 3.14159265f * 100.0f * float(i) / 44100.0f);
        sine[i] = {s, -s};
    }
    const Frames out = Rendered(*plug, sine);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        // The sine peaks at 0.8, so whatever exceeds 0.5 in size rounds to a full 1 with its sign,
        // and the rest to 0.
        const float expected =
            std::fabs(sine[i].left) > 0.5f ? std::copysign(1.0f, sine[i].left) : 0.0f;
        ASSERT_EQ(out[i].left, expected) << "frame " << i;
        ASSERT_EQ(out[i].right, -expected + 0.0f) << "frame " << i;
    }
}

TEST_F(Render, TheFilterSettlesOnAConstantInput) {
    // Low pass, notch and peak pass a constant; band and high pass remove it.
    const float settled[] = {1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        // A new instance for each type, so no filter state is left over from the previous one.
        auto plug = Effect(4096);
        WetOnly(*plug);
        Set(*plug, {{3, 1}, {4, type}});
        Frames out;
        // Ten blocks are 40960 frames, nearly a second. The filter state carries on from block to
        // block, and only the last frame is judged.
        for (int block = 0; block < 10; ++block)
            out = Rendered(*plug, Frames(4096, {1.0f, 1.0f}));
        EXPECT_NEAR(out.back().left, settled[type], 1e-5f);
        EXPECT_EQ(out.back().left, out.back().right);
    }
}

TEST_F(Render, FilterPositionOtherThanPreOrPostFiltersNothing) {
    const Frames in = Noise(256, 3);
    auto reference = Effect();
    EverythingOn(*reference);
    Set(*reference, {{3, 0}});
    const Frames unfiltered = Rendered(*reference, in);

    auto odd = Effect();
    EverythingOn(*odd);
    Set(*odd, {{7, 2}});
    // The filter is switched on here, but position 2 is neither pre nor post, so the output must
    // match that of the filter switched off.
    EXPECT_TRUE(SameBits(Rendered(*odd, in), unfiltered));

    auto post = Effect();
    EverythingOn(*post);
    Set(*post, {{7, 1}});
    // Shows that the filter does change this signal under these settings; otherwise the match
    // above would prove nothing.
    EXPECT_FALSE(SameBits(Rendered(*post, in), unfiltered));
}

TEST_F(Render, InPlaceOutOfPlaceAndAnyBlockSplitGiveTheSameSamples) {
    const Frames in = Noise(3000, 4);
    auto whole = Effect(256);
    EverythingOn(*whole);
    const Frames expected = Rendered(*whole, in); // longer than announced: rendered in chunks

    auto inPlace = Effect(256);
    EverythingOn(*inPlace);
    Frames buffer = in;
    // Thirty blocks of 100 frames, each of which must take up the filter and the puncher where the
    // last one left them.
    for (std::size_t at = 0; at < buffer.size(); at += 100)
        inPlace->Render(buffer.data() + at, buffer.data() + at, 100);
    EXPECT_TRUE(SameBits(buffer, expected));

    auto uneven = Effect(1024);
    EverythingOn(*uneven);
    Frames out(in.size());
    // A second copy, so that the input can be compared with the original after rendering.
    Frames source = in;
    std::size_t at = 0;
    // The sizes add up to 3000 and reach from a single frame to the announced 1024.
    for (std::int32_t size : {1, 17, 1024, 5, 999, 954}) {
        uneven->Render(source.data() + at, out.data() + at, size);
        at += static_cast<std::size_t>(size);
    }
    ASSERT_EQ(at, in.size());
    EXPECT_TRUE(SameBits(out, expected));
    EXPECT_TRUE(SameBits(source, in)) << "out of place, the input stays as it was";
}

TEST_F(Render, ResetRestartsThePuncher) {
    // The filter stays off: reset clears only the puncher, and the filter state would differ.
    const Frames in = Noise(700, 5);
    auto used = Effect();
    EverythingOn(*used);
    Set(*used, {{3, 0}});
    // Moves the puncher 333 frames on with other noise; the output itself is of no interest.
    Rendered(*used, Noise(333, 6));
    used->Request(VARNEL_REQ_RESET, 0, 0);

    auto fresh = Effect();
    EverythingOn(*fresh);
    Set(*fresh, {{3, 0}});
    // A match needs the puncher back at its start and the settings still in force after the reset.
    EXPECT_TRUE(SameBits(Rendered(*used, in), Rendered(*fresh, in)));
}

} // namespace
} // namespace varnel::host
