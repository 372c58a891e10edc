// The render reads the settings only after a writer has said they changed. Every kind of writer
// must reach the very next block, whatever its size, with the samples an engine gave that read
// every setting afresh on every block.
#include "HostStream.h"
#include "PlugFixture.h"
#include "editor/SynthForm.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace varnel {
namespace {

using RenderSettings = PlugFixture;
using Frames = std::vector<StereoFrame>;

// Noise from a linear congruential generator, the same on every system.
class Noise {
public:
    // A braced list is evaluated from left to right, so the left sample is drawn first on every
    // compiler. The expected hashes depend on that order.
    StereoFrame Next() { return {Sample(), Sample()}; }

private:
    // The unsigned arithmetic wraps at 32 bits by definition. The top 24 bits fit a float exactly,
    // so the result lies in [-0.5, 0.5) without rounding. From the seed 99 the state becomes
    // 1178692198, shifted 4604266, which gives about -0.2256.
    float Sample() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 16777216.0f - 0.5f;
    }
    std::uint32_t state_ = 99;
};

// FNV-1a over the samples' bit patterns.
void HashInto(std::uint64_t& hash, const Frames& frames) {
    for (const StereoFrame& frame : frames) {
        for (const float s : {frame.left, frame.right}) {
            // Hashing the bits and not the value tells 0.0 from -0.0, which compare equal as
            // floats.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &s, sizeof bits);
            // The bytes are taken lowest first by shifting, so the hash does not depend on the
            // byte order of the machine.
            for (int b = 0; b < 4; ++b) {
                hash ^= (bits >> (8 * b)) & 0xFFu;
                hash *= 0x100000001b3u;
            }
        }
    }
}

constexpr std::int32_t kStore = VARNEL_PF_STORE;

// One step in a running sequence. The steps are applied to the same instance without going back to
// the defaults, so each hash depends on all the steps before it: inserting, removing or moving one
// alters the hashes that follow.
struct Change {
    const char* what;
    std::function<void(TTestPlug&)> apply;
    // Of the blocks after the change: one-frame blocks, and blocks of 1, 7, 1 and 64 frames.
    std::uint64_t oneFrameHash;
    std::uint64_t mixedHash;
};

// Stores raw values one by one in the order given, through the same entry point a host uses for
// its parameters.
void Set(TTestPlug& plug, std::initializer_list<std::pair<param::Index, std::int32_t>> values) {
    for (auto [index, value] : values)
        plug.HandleParameter(index, value, kStore);
}

// Applies the changes in turn, renders a few blocks of noise after each and compares the hash of
// the output with a recorded one. A change that arrived even one block late would leave old
// settings in the first block and so show in the hash.
TEST_F(RenderSettings, EveryKindOfChangeReachesTheNextBlock) {
    // A state saved with other settings, for a restore in the middle.
    std::vector<std::uint8_t> saved;
    {
        // A separate instance, so that preparing the state leaves the instance under test alone.
        TTestPlug other(host.Raw(), 9);
        Set(other, {{param::FilterOn, 1},
                    {param::FilterType, 2},
                    {param::FilterCutoff, 50000},
                    {param::Steps, 12000},
                    {param::Impact, 700},
                    {param::Preserve, 1500}});
        host::MemoryStream stream;
        other.SaveRestoreState(stream.Raw(), true);
        saved = stream.Bytes();
    }
    const std::vector<Change> changes = {
        {"everything on",
         [](TTestPlug& p) {
             Set(p, {{param::FilterOn, 1},
                     {param::FilterResonance, 40000},
                     {param::FilterCutoff, 20000},
                     {param::Steps, 20000},
                     {param::Impact, 3000},
                     {param::Preserve, 5000},
                     {param::Amount, 10000},
                     {param::DryWet, 100}});
         },
         0x1a935c2fd160b749u, 0xe8fd57b0e3f8d7d8u},
        {"gain",
         [](TTestPlug& p) {
             Set(p, {{param::Gain, 90}});
         },
         0xf3cb299af4398a04u, 0xc6becaab606af81eu},
        {"dry/wet, normalised",
         [](TTestPlug& p) {
             // Set sends raw values; this step adds the normalised flag, so that the other form of
             // a stored value is covered too.
             p.HandleParameter(param::DryWet, 40000, kStore | VARNEL_PF_NORMALIZED);
         },
         0x1c95ae49a8ff453fu, 0x0f5a535ee6ec4e56u},
        {"steps",
         [](TTestPlug& p) {
             Set(p, {{param::Steps, 25000}});
         },
         0x6fc977bc27458594u, 0x9e3a1b2f40b861abu},
        {"squarize off",
         [](TTestPlug& p) {
             Set(p, {{param::Steps, 0}});
         },
         0x74e107b4debc9b7fu, 0xdc1cd688b38cfc53u},
        {"high pass",
         [](TTestPlug& p) {
             Set(p, {{param::FilterType, 1}});
         },
         0x39ae7bef2d11b5b6u, 0xaf47bdf6e86f6708u},
        {"band pass",
         [](TTestPlug& p) {
             Set(p, {{param::FilterType, 2}});
         },
         0x199089167a938d26u, 0x09f15a8d08996736u},
        {"notch",
         [](TTestPlug& p) {
             Set(p, {{param::FilterType, 3}});
         },
         0xd89b72436859f531u, 0xa9d968e6b2284b2eu},
        {"peak",
         [](TTestPlug& p) {
             Set(p, {{param::FilterType, 4}});
         },
         0x4a591a40a77fa057u, 0xc0f5e741ba52f8f1u},
        {"unknown type",
         [](TTestPlug& p) {
             // The types used elsewhere in this table are 0 to 4. The hash pins what a value
             // beyond them renders.
             Set(p, {{param::FilterType, 9}});
         },
         0x3bd7bbc107195b58u, 0x6baafed9224505bfu},
        {"low pass",
         [](TTestPlug& p) {
             Set(p, {{param::FilterType, 0}});
         },
         0x6970b85715374c7bu, 0x95c6e13e4a514dddu},
        {"resonance",
         [](TTestPlug& p) {
             Set(p, {{param::FilterResonance, 60000}});
         },
         0x0c0891f0edcc7b1au, 0xc760e86fea1ac76du},
        {"cutoff",
         [](TTestPlug& p) {
             Set(p, {{param::FilterCutoff, 45000}});
         },
         0x1cc8d7d664b09cdbu, 0x627c7ad91283eeb8u},
        {"post",
         [](TTestPlug& p) {
             Set(p, {{param::FilterPosition, param::Post}});
         },
         0xf7c7531ffa0c420du, 0xbce9c9af057d2f88u},
        {"neither pre nor post",
         [](TTestPlug& p) {
             Set(p, {{param::FilterPosition, 2}});
         },
         0x69dcd44ffe8b5770u, 0x55f015c3a2fc4fceu},
        {"pre",
         [](TTestPlug& p) {
             Set(p, {{param::FilterPosition, param::Pre}});
         },
         0xeb87c48d89986a4eu, 0x405827e342e95261u},
        {"filter off",
         [](TTestPlug& p) {
             Set(p, {{param::FilterOn, 0}});
         },
         0xdc98de2b154f4ffeu, 0x8e4296f05635f921u},
        {"filter on",
         [](TTestPlug& p) {
             Set(p, {{param::FilterOn, 1}});
         },
         0xc78a038f72aae126u, 0x049a44bd373bfddcu},
        {"impact = preserve",
         [](TTestPlug& p) {
             Set(p, {{param::Relation, 1}});
         },
         0x54b6fb71863b5bdbu, 0xa11f76e0d10829f0u},
        {"preserve drives impact",
         [](TTestPlug& p) {
             // Only Preserve is stored. Relation is still 1 from the step before, so the Impact
             // derived from it has to follow in the same block.
             Set(p, {{param::Preserve, 8000}});
         },
         0x3eef78405b6bbc08u, 0x9ef8e8c9a5da8241u},
        {"impact = preserve x 2",
         [](TTestPlug& p) {
             Set(p, {{param::Relation, 2}});
         },
         0x725e6f23835014ceu, 0x676f471faf205e78u},
        {"impact = preserve / 2",
         [](TTestPlug& p) {
             Set(p, {{param::Relation, 3}});
         },
         0x43c2df00471a8aaeu, 0x70987cc9f9765c4du},
        {"no relation, impact",
         [](TTestPlug& p) {
             // Relation goes back to 0 first, so that Impact is stored with no relation in force.
             Set(p, {{param::Relation, 0}, {param::Impact, 12000}});
         },
         0x98409b863fc5f9acu, 0xaefd8287fb99bcc0u},
        {"amount",
         [](TTestPlug& p) {
             Set(p, {{param::Amount, 30000}});
         },
         0x43eb33687c9b20d3u, 0x528743dc1c2a59e2u},
        {"reset", [](TTestPlug& p) { p.HandleRequest(VARNEL_REQ_RESET, 0, 0); },
         0xfd943125000cc3c4u, 0x541578d8747cbb04u},
        {"puncher off, then a reset",
         [](TTestPlug& p) {
             // The reset comes while the puncher is off. This step and the next belong together:
             // the next turns the puncher on and expects the pending reset to act then.
             Set(p, {{param::Impact, 0}});
             p.HandleRequest(VARNEL_REQ_RESET, 0, 0);
         },
         0x0e60c119da1803eeu, 0x6dd3ae0d5ebed045u},
        {"puncher on: the reset is taken now",
         [](TTestPlug& p) {
             Set(p, {{param::Impact, 2000}});
         },
         0x1678cee67a4db58cu, 0xca74635b5883abcfu},
        {"sample rate", [](TTestPlug& p) { p.HandleRequest(VARNEL_REQ_SAMPLE_RATE, 0, 48000); },
         0x926203d3e510130au, 0x4aa58adf83f9cc6eu},
        {"restore",
         [&saved](TTestPlug& p) {
             // The table is run twice, so each restore opens its own stream on the saved bytes and
             // reads from the start.
             host::MemoryStream stream(saved);
             p.SaveRestoreState(stream.Raw(), false);
         },
         0xd3a883892334c5c4u, 0x0171b4f64671cd06u},
        {"the editor's cutoff wheel",
         [](TTestPlug& p) {
             // The change starts at the editor's control instead of a host call. The control is
             // found by the parameter's index, which serves as its tag.
             p.Editor().ControlByTag(param::FilterCutoff)->ChangeValue(9000, true);
         },
         0x02d14ddfee697347u, 0xb1ca0329b9741f7du},
    };

    // Each pass has a new instance and restarts the noise, so the two columns of hashes are
    // independent of each other.
    for (const bool oneFrame : {true, false}) {
        TTestPlug effect(host.Raw(), 1);
        effect.HandleRequest(VARNEL_REQ_SAMPLE_RATE, 0, 44100);
        effect.HandleRequest(VARNEL_REQ_BLOCK_SIZE, 0, 64);
        Noise noise;
        // 24 frames in the first pass, 1 + 7 + 1 + 64 = 73 in the second. The largest block equals
        // the size announced above.
        const std::vector<std::int32_t> blocks =
            oneFrame ? std::vector<std::int32_t>(24, 1) : std::vector<std::int32_t>{1, 7, 1, 64};
        for (const Change& change : changes) {
            change.apply(effect);
            // Started afresh for each change, so a hash covers only the blocks rendered since that
            // change, although the noise runs on.
            std::uint64_t hash = 0xcbf29ce484222325u;
            for (const std::int32_t size : blocks) {
                Frames in(static_cast<std::size_t>(size));
                for (StereoFrame& frame : in)
                    frame = noise.Next();
                Frames out(in.size());
                effect.RenderBlock(in.data(), out.data(), size);
                HashInto(hash, out);
            }
            const std::uint64_t expected = oneFrame ? change.oneFrameHash : change.mixedHash;
            char text[32];
            // Printed in the form the table uses. The text takes 2 + 16 characters and the
            // terminating zero, 19 of the 32.
            std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
            EXPECT_EQ(hash, expected)
                << change.what << (oneFrame ? ", one-frame blocks" : "") << " gives " << text;
        }
    }
}

// A host's automation thread stores while the audio thread renders frame by frame: what the
// automation stored before it said so is in the audio thread's next block.
TEST_F(RenderSettings, StoresOnAnotherThreadReachTheNextBlock) {
    Set(*plug, {{param::FilterOn, 1}, {param::Impact, 3000}, {param::Steps, 20000}});
    std::atomic<bool> done{false};
    std::thread automation([&] {
        // The cutoff climbs to 1999 * 31 = 61969 and the gain stays within 1 to 160, so the only
        // gain of 0 is the one stored after the loop.
        for (std::int32_t i = 0; i < 2000; ++i)
            Set(*plug, {{param::FilterCutoff, i * 31}, {param::Gain, 1 + i % 160}});
        Set(*plug, {{param::Gain, 0}});
        // The release store pairs with the acquire load below: once the audio thread sees true,
        // the gain of 0 stored before it is visible as well.
        done.store(true, std::memory_order_release);
    });
    Noise noise;
    bool seen = false;
    while (!seen) {
        // Read before the render, not after it. A block rendered before the flag was seen may
        // rightly have an older gain, so only the block that follows is checked, and the loop then
        // ends.
        seen = done.load(std::memory_order_acquire);
        StereoFrame in = noise.Next();
        StereoFrame out{};
        plug->RenderBlock(&in, &out, 1);
        if (seen) {
            // Compared exactly with noise as input, so a gain that faded towards 0 over several
            // frames would fail.
            EXPECT_EQ(out.left, 0.0f) << "gain 0 from the block after the store";
            EXPECT_EQ(out.right, 0.0f);
        }
    }
    // The checks above are EXPECTs, which do not leave the function, so the join is reached even
    // when they fail. Destroying a thread that is still joinable would end the program.
    automation.join();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace varnel
