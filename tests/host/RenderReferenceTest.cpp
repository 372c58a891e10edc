// quillon render over a table of settings, rates and block sizes, each output's samples against
// the hash of what an earlier build of the engine gave for it. The engine is rearranged for
// speed from time to time; these renders must not change by one bit when it is.
#include "CommandFixture.h"

#include <sndfile.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace varnel::host {
namespace {

using RenderReference = CommandTest;

// The input: a saw and a square on integer phases, noise from a linear congruential generator,
// an envelope that swells and then decays by repeated multiplication far into the subnormal
// range, and silence at the end. Only exact or correctly rounded float operations, so that it is
// the same on every system.
Sound ReferenceInput(int sampleRate, int channels, std::size_t frames) {
    // The format pairs WAV with the float subtype, so the input file keeps every bit of the
    // samples, the very small ones included, where an integer subtype would round them before the
    // render.
    Sound sound{sampleRate, channels, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
    std::uint32_t noise = 2024;
    float envelope = 0.0f;
    // For the 12005 frames used below, the decay starts at frame 6002 and the silence at 12005 -
    // 1500 = 10505. The ramp before it restarts at frame 4096, so the envelope stands at
    // 1905/4096, about 0.465, when the decay begins.
    const std::size_t decayFrom = frames / 2;
    const std::size_t silenceFrom = frames - frames / 8;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i < decayFrom)
            envelope = static_cast<float>(i % 4096) / 4096.0f;
        else
            envelope *= 0.9f; // below 2^-126 within a thousand frames, then to zero
        // Channels run inside frames, which gives interleaved samples. The noise state is shared
        // and moves once per sample, so each channel gets its own noise, and a mono input is not
        // the left channel of the stereo one.
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            // Channel 0 steps by 3 and channel 1 by 4 through 200 integer phases, so no rounding
            // error builds up. At frame 70 channel 0 has 210 % 200 = 10, giving -0.9; the range is
            // -1 to 0.99.
            const float saw = static_cast<float>((i * (3 + c)) % 200) / 100.0f - 1.0f;
            // The sign flips every 37 frames on channel 0 and every 48 on channel 1, by integer
            // division alone.
            const float square = (i / (37 + 11 * c)) % 2 == 0 ? 0.25f : -0.25f;
            // Dropping the low 8 bits leaves 24, the most a float holds exactly. Dividing by 2^24
            // is exact too, and the result lies from -0.5 to just below 0.5.
            const float hiss = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
            const float s = (0.5f * saw + square + 0.3f * hiss) * envelope;
            // The silent tail is exact zeros, chosen here and not by the envelope.
            sound.samples.push_back(i < silenceFrom ? s : 0.0f);
        }
    }
    return sound;
}

// FNV-1a over the samples' bit patterns.
std::uint64_t Hash(const std::vector<float>& samples) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (float s : samples) {
        std::uint32_t bits = 0;
        // The bits are copied and not compared as numbers, so 0.0 and -0.0 give different hashes,
        // although == calls them equal.
        std::memcpy(&bits, &s, sizeof bits);
        // Shifting takes the low byte first whatever the byte order of the machine, so the table's
        // hashes hold on both kinds.
        for (int b = 0; b < 4; ++b) {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

// One row of the table. The settings are command line words, appended as they stand to the
// render's arguments, and the name serves only to tell failures apart.
struct ReferenceCase {
    const char* name;
    int sampleRate;
    int channels;
    std::vector<std::string> settings;
    // For blocks of 1, 7, 64, 512 and 4096 frames. They differ where a block falls silent
    // (below the silence threshold it passes unprocessed), so each size has its own.
    std::array<std::uint64_t, 5> hashes;
};

// Text, because the sizes go onto the command line. The order must match the hashes, as one index
// serves both. In each row below, 64 and 512 share a hash while the other three sizes have their
// own.
constexpr const char* kBlockSizes[] = {"1", "7", "64", "512", "4096"};

// Filter type, Filter Position and Relation are left out, so the rows that add them do not give a
// setting twice.
const std::vector<std::string> kEverything = {
    "--set", "Filter On/Off=1", "--set", "Filter Cutoff=40000", "--set", "Filter Resonance=30000",
    "--set", "Steps=20000",     "--set", "Impact=20000",        "--set", "Preserve=25000",
    "--set", "Amount=10000",    "--set", "Dry/Wet=100"};

// The first list is taken by value: the appending changes a copy, and kEverything stays the same
// for the next row.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(RenderReference, EveryBlockSizeGivesWhatTheEarlierEngineGave) {
    // The rows vary the filter's type and position, the other settings, the rate and the channel
    // count. Filter type=7 lies beyond its range of 0..4, so that row needs --allow-out-of-range
    // to be rendered at all.
    const std::vector<ReferenceCase> cases = {
        {"defaults",
         44100,
         2,
         {},
         {0x3ad8ce6501dec7d3u, 0x45639feed55f1fd3u, 0x68a134e9f82d6785u, 0x68a134e9f82d6785u,
          0xc2a8fb3b8c89879fu}},
        {"low pre",
         44100,
         2,
         {"--set", "Filter On/Off=1", "--set", "Filter Cutoff=40000", "--set",
          "Filter Resonance=60000"},
         {0x5ddf2af713e4bfcbu, 0x97f618ed0ed84e14u, 0xdd33a66a07f2c008u, 0xdd33a66a07f2c008u,
          0xea000deeeaf4ba53u}},
        {"high post, squarize",
         44100,
         2,
         {"--set", "Filter On/Off=1", "--set", "Filter type=high pass", "--set",
          "Filter Position=post", "--set", "Steps=30000", "--set", "Dry/Wet=128"},
         {0x97f3c771283ca3beu, 0xa2ad5758c289b666u, 0xb598379f43e0299du, 0xb598379f43e0299du,
          0xba745314a991ec91u}},
        {"band pre, puncher",
         48000,
         2,
         {"--set", "Filter On/Off=1", "--set", "Filter type=band pass", "--set", "Impact=20000",
          "--set", "Preserve=25000", "--set", "Amount=10000", "--set", "Gain=160"},
         {0x8c15105425506b06u, 0x228ca2ff4fb15310u, 0x590069ecae67cc77u, 0x590069ecae67cc77u,
          0xe9e8986a18664f18u}},
        {"notch post, short phases",
         44100,
         2,
         {"--set", "Filter On/Off=1", "--set", "Filter type=notch", "--set", "Filter Position=post",
          "--set", "Steps=20000", "--set", "Impact=3000", "--set", "Preserve=5000", "--set",
          "Amount=40000"},
         {0xaa7d9bed9cff4eb1u, 0x459f5a78ce7c516fu, 0xb1b3346e0f576683u, 0xb1b3346e0f576683u,
          0x47def31f45b02dbcu}},
        {"peak pre, impact = preserve",
         96000,
         2,
         {"--set", "Filter On/Off=1", "--set", "Filter type=peak", "--set", "Relation=1", "--set",
          "Preserve=20000", "--set", "Amount=65536", "--set", "Filter Cutoff=60000"},
         {0xb17e608976746c68u, 0x05d25c08d8a41728u, 0x69861061bdd93f3au, 0x69861061bdd93f3au,
          0x02efa3d52e18e95cu}},
        {"everything pre",
         44100,
         2,
         kEverything,
         {0xbc0e6156835e853cu, 0x6118e5ff2530111au, 0x832b7f7bba444b3fu, 0x832b7f7bba444b3fu,
          0x50d71704ff4f12e6u}},
        {"everything post, impact = preserve x 2",
         22050,
         2,
         With(kEverything, {"--set", "Filter Position=post", "--set", "Relation=2"}),
         {0x86b70729bb8e2e6eu, 0x7abbf203d0595fdcu, 0xc35c58a4774b9576u, 0xc35c58a4774b9576u,
          0x98edc14a3fd706b3u}},
        {"everything, mono",
         44100,
         1,
         With(kEverything, {"--set", "Filter type=peak"}),
         {0xff605ef728ab5610u, 0x6b5602fbee2c2234u, 0x43c5c946a9f3c44cu, 0x43c5c946a9f3c44cu,
          0x34aabe5be2abc6b6u}},
        {"puncher and squarize, no filter",
         44100,
         2,
         {"--set", "Steps=25000", "--set", "Impact=9000", "--set", "Preserve=12000", "--set",
          "Amount=20000", "--set", "Relation=3"},
         {0xc887be6f059b8940u, 0x9dff78077a7702edu, 0xd48ed19797bc78a3u, 0xd48ed19797bc78a3u,
          0xf4f1da27414ec615u}},
        {"self-oscillating low pass",
         44100,
         2,
         {"--set", "Filter On/Off=1", "--set", "Filter Cutoff=5000", "--set",
          "Filter Resonance=65536", "--set", "Dry/Wet=128"},
         {0x4d9da7e70f32ec13u, 0x3dc0241856f09930u, 0x08ceb7892d6ca64eu, 0x08ceb7892d6ca64eu,
          0x388858bae06e892du}},
        {"unknown filter type",
         44100,
         2,
         With(kEverything, {"--allow-out-of-range", "--set", "Filter type=7"}),
         {0x44566d815e243955u, 0x46c970c883470e7au, 0x1adf72425c45aedfu, 0x1adf72425c45aedfu,
          0x169796bde24969c6u}},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input =
            Path("in" + std::to_string(c.sampleRate) + "-" + std::to_string(c.channels) + ".wav");
        // 12005 frames leave a short last block at three sizes: 37 frames for 64, 229 for 512 and
        // 3813 for 4096. Rows with the same rate and channels write the same file again, with the
        // same content.
        WriteSound(input, ReferenceInput(c.sampleRate, c.channels, 12000 + 5));
        for (std::size_t b = 0; b < std::size(kBlockSizes); ++b) {
            const char* block = kBlockSizes[b];
            SCOPED_TRACE(std::string("block ") + block);
            // Each run writes to the same path, so the exit code has to be checked before the file
            // is read, or an earlier run's output could be hashed in its place.
            const std::string out = OutPath("out.wav");
            // Float output keeps the rendered samples from being rounded to integers, which could
            // hide a change in their low bits.
            const CommandResult result =
                Run(With({"render", input, "-o", out, "--bits", "float", "--block", block, "-q"},
                         c.settings));
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const Sound sound = ReadSound(out);
            ASSERT_EQ(sound.channels, c.channels);
            EXPECT_EQ(sound.Frames(), 12000u + 5u);
            const std::uint64_t hash = Hash(sound.samples);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
            // A mismatch does not stop the loop, so one run lists every row and block size that
            // changed, with the new hash written in the table's own form.
            EXPECT_EQ(hash, c.hashes[b]) << c.name << " at " << block << " gives " << text;
        }
    }
}

} // namespace
} // namespace varnel::host
