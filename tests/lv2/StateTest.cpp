// State through liblilv: the module's 52 bytes travel as a portable blob beside the port values,
// and a restore gives exactly what the module saved.
#include "BundleReference.h"
#include "Lv2Host.h"
#include "PortLayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnel::lv2::test {

namespace {

// Gathers six bits per digit and puts out a byte as soon as eight are waiting. "QUI=" gives the
// digits 16, 20 and 8, which become the bytes 0x41 and 0x42; the two bits left over are padding
// and are dropped.
std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        // Padding and line breaks are passed over. The null character needs its own test because
        // strchr finds the terminator of the digit string as a match.
        if (c == '=' || !at || c == '\0')
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(at - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The cast keeps the low eight bits, so bits already put out may stay in the group
            // above them.
            bytes.push_back(static_cast<std::uint8_t>(group >> bits));
        }
    }
    return bytes;
}

// The module's state as it stands in a state's text: the literal stored under the state key.
std::vector<std::uint8_t> BlobIn(const std::string& text) {
    // The closing bracket makes the whole URI match, not a longer one that starts the same. A text
    // without the key gives no bytes, which the size checks in the tests then report.
    const std::size_t key = text.find(kStateKeyUri + std::string(">"));
    if (key == std::string::npos)
        return {};
    const std::size_t open = text.find('"', key);
    const std::size_t close = text.find('"', open + 1);
    return DecodeBase64(text.substr(open + 1, close - open - 1));
}

// Values of four bytes each follow the first four bytes, so index 5 is read at offset 24, and the
// last that fits into 52 bytes is index 11. The blob's size must be checked before the call;
// memcpy avoids any demand on alignment.
std::int32_t ParameterInBlob(const std::vector<std::uint8_t>& blob, std::size_t index) {
    std::int32_t value = 0;
    std::memcpy(&value, blob.data() + 4 + 4 * index, sizeof value);
    return value;
}

std::vector<std::string> ParameterSymbols(const World& world) {
    std::vector<std::string> symbols;
    const std::uint32_t ports = lilv_plugin_get_num_ports(world.Plugin());
    // The last port is left out along with those before the first parameter. The symbols come in
    // port order, which lets the preset test use a position in this list as an index into the
    // blob.
    for (std::uint32_t i = kFirstParameterPort; i + 1 < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(world.Plugin(), i);
        symbols.emplace_back(lilv_node_as_string(lilv_port_get_symbol(world.Plugin(), port)));
    }
    return symbols;
}

const std::uint32_t kBlock[] = {512};

TEST(AdapterState, SurvivesTextAndAFreshInstanceExactly) {
    World world;
    Instance first(world, 44100, Features::Map);
    first.Set("relation", 2);
    first.Set("preserve", 9000);
    first.Set("filter_on_off", 1);
    first.Set("filter_type", 3);
    first.Set("amount", 123);
    const auto input = TestSignal(4096, 44100);
    first.Render(input, kBlock);

    const StatePtr saved = first.Save();
    ASSERT_TRUE(saved);
    const std::string text = world.ToString(saved.get());
    // The reference gets the same five values but renders nothing, so equal bytes also show that
    // the audio run before the save left no trace in the state.
    ModuleReference module(44100, 512);
    module.Store(world.ParameterIndex("filter_on_off"), 1);
    module.Store(world.ParameterIndex("filter_type"), 3);
    module.Store(world.ParameterIndex("relation"), 2);
    module.Store(world.ParameterIndex("preserve"), 9000);
    module.Store(world.ParameterIndex("amount"), 123);
    EXPECT_EQ(BlobIn(text), module.State()) << text;

    const StatePtr parsed = world.FromString(text);
    ASSERT_TRUE(parsed);
    Instance second(world, 44100, Features::Map);
    second.Restore(parsed.get());
    second.Render(input, kBlock);
    for (const std::string& symbol : ParameterSymbols(world))
        EXPECT_EQ(second.Get(symbol), first.Get(symbol)) << symbol;
    // Comparing the whole text covers the port values and the blob together, after a trip through
    // text, a parsed state and a second instance.
    EXPECT_EQ(world.ToString(second.Save().get()), text);
}

TEST(AdapterState, ARestoreGivesTheModulesValuesOverDisagreeingPorts) {
    World world;
    Instance source(world, 44100, Features::Map);
    source.Set("gain", 90);
    source.Set("relation", 1);
    source.Set("preserve", 25000);
    source.Set("amount", 0);
    const auto input = TestSignal(8192, 44100);
    source.Render(input, kBlock);
    const StatePtr saved = source.Save();
    const std::vector<std::uint8_t> blob = BlobIn(world.ToString(saved.get()));
    ASSERT_EQ(blob.size(), 52u);

    Instance restored(world, 44100, Features::Map);
    // The restore has to come before the Set calls below, since it writes the saved port values
    // itself and would wipe out the disagreement.
    restored.Restore(saved.get());
    // Ports that disagree with the restored state, as a host might hold them.
    restored.Set("gain", 20);
    restored.Set("relation", 0);
    restored.Set("impact", 44100);

    ModuleReference module(44100, 512);
    module.Restore(blob);
    // Each half is eight blocks of 512. Both sides carry their running state from the first half
    // into the second, so the later comparison also depends on the earlier audio.
    const std::vector<VarnelStereoFrame> first(input.begin(), input.begin() + 4096);
    const std::vector<VarnelStereoFrame> second(input.begin() + 4096, input.end());
    EXPECT_TRUE(BitIdentical(restored.Render(first, kBlock), module.Render(first, kBlock)));
    // A save must give back the restored bytes too, not the values of the disagreeing ports.
    EXPECT_EQ(BlobIn(world.ToString(restored.Save().get())), blob);

    // From then on the ports are live again.
    restored.Set("gain", 100);
    module.Store(world.ParameterIndex("gain"), 100);
    EXPECT_TRUE(BitIdentical(restored.Render(second, kBlock), module.Render(second, kBlock)));
}

// A host that saves right after a change, before another block ran, still saves the change: the
// module would otherwise be restored without it while the host shows it.
TEST(AdapterState, ASaveRightAfterAPortChangeHoldsIt) {
    World world;
    Instance instance(world, 44100, Features::Map);
    const auto input = TestSignal(1024, 44100);
    // A block runs first so that the change below falls between two blocks, with no render before
    // the save.
    instance.Render(input, kBlock);
    instance.Set("filter_cutoff", 12345);
    const std::vector<std::uint8_t> blob = BlobIn(world.ToString(instance.Save().get()));
    ASSERT_EQ(blob.size(), 52u);
    EXPECT_EQ(
        ParameterInBlob(blob, static_cast<std::size_t>(world.ParameterIndex("filter_cutoff"))),
        12345);
}

TEST(AdapterState, EveryPresetLoadsRestoresAndRenders) {
    World world;
    const std::vector<std::string> presets = world.PresetUris();
    ASSERT_GE(presets.size(), 4u);
    const auto input = TestSignal(22050, 44100);
    Instance plain(world, 44100, Features::Map);
    // The sound of the default settings, which each preset must differ from; otherwise a preset
    // that had no effect could pass.
    const auto unchanged = plain.Render(input, kBlock);

    for (const std::string& uri : presets) {
        SCOPED_TRACE(uri);
        LilvNode* node = lilv_new_uri(world.Raw(), uri.c_str());
        // The preset's own data must be in the world before a state can be made from it. The node
        // is freed ahead of the assertions, which may leave the test early.
        lilv_world_load_resource(world.Raw(), node);
        const StatePtr preset(lilv_state_new_from_world(world.Raw(), world.Urids().Map(), node));
        lilv_node_free(node);
        ASSERT_TRUE(preset);
        ASSERT_NE(lilv_state_get_label(preset.get()), nullptr);
        EXPECT_STRNE(lilv_state_get_label(preset.get()), "");

        const std::vector<std::uint8_t> blob = BlobIn(world.ToString(preset.get()));
        ASSERT_EQ(blob.size(), 52u);
        Instance instance(world, 44100, Features::Map);
        instance.Restore(preset.get());
        // The preset's port values are the module's values of its state.
        const auto symbols = ParameterSymbols(world);
        for (std::size_t i = 0; i < symbols.size(); ++i)
            EXPECT_EQ(instance.Get(symbols[i]), static_cast<float>(ParameterInBlob(blob, i)))
                << symbols[i];

        const auto output = instance.Render(input, kBlock);
        EXPECT_TRUE(AllFinite(output));
        EXPECT_FALSE(BitIdentical(output, unchanged));
        ModuleReference module(44100, 512);
        module.Restore(blob);
        // The adapter is held to a module restored from the preset's blob alone, so the port
        // values beside it must add nothing to the sound.
        EXPECT_TRUE(BitIdentical(output, module.Render(input, kBlock)));
        EXPECT_EQ(BlobIn(world.ToString(instance.Save().get())), blob);
    }
}

} // namespace

} // namespace varnel::lv2::test
