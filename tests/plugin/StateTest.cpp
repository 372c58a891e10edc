// SaveRestoreState through the host's stream object.
#include "HostStream.h"
#include "ModuleTest.h"

#include <array>
#include <cmath>
#include <cstring>

namespace varnel::host {
namespace {

using State = ModuleTest;
using Values = std::array<std::int32_t, 13>;

// Gives the stream image of a state: 13 values of four bytes, 52 in all, in the machine's own byte
// order.
std::vector<std::uint8_t> Bytes(const Values& values) {
    std::vector<std::uint8_t> bytes(sizeof values);
    std::memcpy(bytes.data(), values.data(), sizeof values);
    return bytes;
}

// Slot 0 stands for the format word, which is no parameter and stays 0; parameter i lands in slot
// i + 1. Expected arrays therefore set slot 0 to 0 before they are compared.
Values Read(const PluginInstance& plug) {
    Values values{};
    for (int i = 0; i < 12; ++i)
        values[static_cast<std::size_t>(i) + 1] = plug.ReadParameter(i);
    return values;
}

TEST_F(State, AFreshInstanceSavesItsDefaults) {
    TestHost host;
    auto plug = Create(host);
    MemoryStream stream;
    plug->Save(stream);
    const Values expected = {0, 127, 64, 1, 0, 0, 32768, 32768, 0, 0, 0, 7500, 0};
    EXPECT_EQ(stream.Bytes(), Bytes(expected));
}

TEST_F(State, RestoreGoesThroughTheParameterPathInIndexOrder) {
    TestHost host;
    auto plug = Create(host);
    // Relation 2 is pushed before Impact and Preserve, so Impact is derived from Preserve.
    Values saved = {12345, 100, 10, 500, 1, 3, 1000, 2000, 1, 2, 5, 1000, 300};
    MemoryStream stream(Bytes(saved));
    plug->Restore(stream);
    // The format word 12345 is read past and not kept, so saving again writes 0. Slot 10 arrives
    // as 5, then Preserve arrives as 1000 and relation 2 turns Impact into 2 x 1000 = 2000.
    Values expected = saved;
    expected[0] = 0;
    expected[10] = 2000;
    EXPECT_EQ(Read(*plug), expected);

    MemoryStream resaved;
    plug->Save(resaved);
    EXPECT_EQ(resaved.Bytes(), Bytes(expected));
}

TEST_F(State, ValuesAStreamDoesNotDeliverWholeKeepWhatTheyHeld) {
    TestHost host;
    auto plug = Create(host);
    const Values before = Read(*plug);

    Values saved = before;
    saved[1] = 3;
    // Four different bytes, so a value of which only half was taken over would not match the old
    // or the new one.
    saved[2] = 0x01020304;
    saved[10] = 1000;
    saved[11] = 44100;
    // 45 bytes: the format word, ten whole values and one byte of Preserve (44100 = 0xAC44);
    // 10 bytes: Gain whole and half of Dry/Wet. No value may become a splice of old and new.
    Values expected45 = saved;
    expected45[0] = 0;
    expected45[11] = before[11];
    Values expected10 = before;
    expected10[1] = 3;
    for (const auto& [length, expected] :
         {std::pair{std::size_t{45}, expected45}, std::pair{std::size_t{10}, expected10}}) {
        SCOPED_TRACE(length);
        // Each length gets its own instance; otherwise values restored from the 45 bytes would
        // still be there when the 10 bytes are tried.
        auto fresh = Create(host);
        std::vector<std::uint8_t> bytes = Bytes(saved);
        bytes.resize(length);
        MemoryStream truncated(bytes);
        fresh->Restore(truncated);
        EXPECT_EQ(Read(*fresh), expected);
    }

    // The truncated streams went to other instances, so plug still holds its first values and a
    // failing or empty stream must leave them alone.
    MemoryStream failing(Bytes(saved));
    failing.SetFailing(true);
    plug->Restore(failing);
    EXPECT_EQ(Read(*plug), before);

    MemoryStream empty;
    plug->Restore(empty);
    EXPECT_EQ(Read(*plug), before);
}

TEST_F(State, OutOfRangeValuesAreRestoredAsTheyAre) {
    TestHost host;
    auto plug = Create(host);
    const Values saved = {-1, 1000, -5, 99999, 7, 9, -1, 70000, 3, 3, 0, 50000, -65536};
    MemoryStream stream(Bytes(saved));
    plug->Restore(stream);
    Values expected = saved;
    expected[0] = 0;
    // Preserve is 50000, so the stored Impact of 0 becomes 25000.
    expected[10] = 25000; // Relation 3: Impact := Preserve / 2
    EXPECT_EQ(Read(*plug), expected);

    // Nothing is clamped on restore, so the audio code has to cope with such values itself. The
    // block is both input and output, and every sample must stay finite.
    std::vector<VarnelStereoFrame> block(64, {0.25f, -0.25f});
    plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, 64);
    plug->Render(block.data(), block.data(), 64);
    for (const auto& frame : block) {
        EXPECT_TRUE(std::isfinite(frame.left));
        EXPECT_TRUE(std::isfinite(frame.right));
    }
}

} // namespace
} // namespace varnel::host
