// The entry, the factory and the plug-in's life cycle as a host goes through them, including the
// repetitions hosts do while scanning.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace varnel::clap::test {

namespace {

TEST(ClapEntry, InitAndDeinitBalanceHoweverOftenTheyCome) {
    ClapLibrary library;
    const clap_plugin_entry_t& entry = library.Entry();
    EXPECT_TRUE(clap_version_is_compatible(entry.clap_version));
    // A second init and its deinit leave the first in force: plug-ins can still be made.
    ASSERT_TRUE(entry.init(library.Path().c_str()));
    entry.deinit();
    {
        TestClapHost host;
        ClapInstance plugin(library, host);
        EXPECT_GT(plugin.Params().count(plugin.Raw()), 0u);
    }
    // Twice more, then the library's own deinit on destruction.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(entry.init(library.Path().c_str()));
        entry.deinit();
    }
    EXPECT_EQ(entry.get_factory("no.such.factory"), nullptr);
}

TEST(ClapEntry, NothingButTheEntryLeavesTheLibrary) {
    ClapLibrary library;
    EXPECT_TRUE(library.Exports("clap_entry"));
    // The host library's classes and the module's entry are linked in hidden, or not at all.
    for (const char* name : {"_ZN6varnel4host12ModuleLoaderD1Ev", "lv2_descriptor",
                             "CreatePlugInstance", "GetPluginFactory"})
        EXPECT_FALSE(library.Exports(name)) << name;
}

TEST(ClapFactory, DescribesOneStereoEffectAndCreatesItOnlyByItsId) {
    ClapLibrary library;
    const clap_plugin_factory_t& factory = library.Factory();
    ASSERT_EQ(factory.get_plugin_count(&factory), 1u);
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
    const clap_plugin_descriptor_t* d = factory.get_plugin_descriptor(&factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.varnel.quillon");
    EXPECT_STREQ(d->name, "Varnel Quillon");
    std::vector<std::string> features;
    for (const char* const* f = d->features; *f; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "filter", "stereo"}));

    TestClapHost host;
    EXPECT_EQ(factory.create_plugin(&factory, host.Raw(), "org.varnel.other"), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, host.Raw(), nullptr), nullptr);
}

TEST(ClapPluginLife, CreatedDestroyedAndCreatedAgainEachWorks) {
    ClapLibrary library;
    TestClapHost host;
    const auto input = TestSignal(4096, 48000);
    const std::uint32_t block[] = {512};
    std::vector<VarnelStereoFrame> first;
    for (int round = 0; round < 3; ++round) {
        ClapInstance plugin(library, host);
        ASSERT_TRUE(plugin.Activate(48000, 1, 512));
        auto output = plugin.Render(input, block);
        if (round == 0)
            first = output;
        else
            EXPECT_TRUE(BitIdentical(output, first)) << "round " << round;
    }
    // Two at once are independent.
    ClapInstance a(library, host);
    ClapInstance b(library, host);
    EXPECT_NE(a.Raw(), b.Raw());
}

TEST(ClapPluginLife, OffersItsExtensionsAndNoOthers) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    for (const char* id :
         {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_TIMER_SUPPORT})
        EXPECT_NE(plugin.Raw()->get_extension(plugin.Raw(), id), nullptr) << id;
    EXPECT_EQ(plugin.Raw()->get_extension(plugin.Raw(), "clap.note-ports"), nullptr);
}

TEST(ClapAudioPorts, OneStereoPairInAndOutInPlaceThirtyTwoBitOnly) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    const auto* ports = plugin.Extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    for (bool input : {true, false}) {
        ASSERT_EQ(ports->count(plugin.Raw(), input), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(plugin.Raw(), 0, input, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ(info.flags, static_cast<std::uint32_t>(CLAP_AUDIO_PORT_IS_MAIN));
        EXPECT_EQ(info.in_place_pair, info.id);
        EXPECT_FALSE(ports->get(plugin.Raw(), 1, input, &info));
    }
}

TEST(ClapProcess, AHostGivingOnlyDoubleBuffersIsRefused) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    ASSERT_TRUE(plugin.Activate(44100, 1, 64));
    ASSERT_TRUE(plugin.Raw()->start_processing(plugin.Raw()));
    std::vector<double> left(64, 0.25), right(64, 0.25);
    double* channels[2] = {left.data(), right.data()};
    clap_audio_buffer_t in{nullptr, channels, 2, 0, 0};
    clap_audio_buffer_t out{nullptr, channels, 2, 0, 0};
    clap_process_t process{};
    process.frames_count = 64;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    EXPECT_EQ(plugin.Raw()->process(plugin.Raw(), &process), CLAP_PROCESS_ERROR);
    EXPECT_EQ(left[10], 0.25);
    plugin.Raw()->stop_processing(plugin.Raw());
}

// With the host's thread-check, a main-thread call from another thread is refused, and every
// call the plug-in makes on the host comes on the thread CLAP names for it.
TEST(ClapThreads, MainThreadCallsFromAnotherThreadAreRefused) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    bool activated = true;
    std::uint32_t count = 1;
    std::thread other([&] {
        activated = plugin.Raw()->activate(plugin.Raw(), 44100, 1, 512);
        count = plugin.Params().count(plugin.Raw());
    });
    other.join();
    EXPECT_FALSE(activated);
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(plugin.Activate(44100, 1, 512));

    // process on a thread the host has not made its audio thread fails; on the audio thread
    // it runs.
    std::vector<float> l(256, 0.1f), r(256, 0.1f);
    float* channels[2] = {l.data(), r.data()};
    clap_process_status status = CLAP_PROCESS_CONTINUE;
    std::thread stray([&] { status = plugin.Process(channels, channels, 256); });
    stray.join();
    EXPECT_EQ(status, CLAP_PROCESS_ERROR);
    std::thread audio([&] {
        host.SetAudioThread(std::this_thread::get_id());
        status = plugin.Process(channels, channels, 256);
        plugin.Flush({ParamValueEvent(0, 0, 100)});
    });
    audio.join();
    host.SetAudioThread(host.MainThread());
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin.Value(0), 100);
    EXPECT_TRUE(host.WrongThreadCalls().empty());
}

// The main thread reads values and texts, saves and loads while the audio thread processes with
// events: what each may do at the same time as the other, without a race (the ThreadSanitizer
// build watches this) and with the values the events set.
TEST(ClapThreads, TheMainThreadWorksWhileTheAudioThreadProcesses) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    ASSERT_TRUE(plugin.Activate(44100, 1, 256));
    const auto saved = plugin.Save();
    ASSERT_TRUE(saved);
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<int> blocks{0};
    clap_process_status last = CLAP_PROCESS_CONTINUE;
    std::thread audio([&] {
        host.SetAudioThread(std::this_thread::get_id());
        std::vector<float> left(256, 0.1f), right(256, -0.1f);
        float* channels[2] = {left.data(), right.data()};
        for (int round = 0; !stop; ++round) {
            const std::vector<EventBytes> events = {ParamValueEvent(10, 6, 1000.0 * (round % 60)),
                                                    ParamValueEvent(20, 8, round % 4),
                                                    ParamValueEvent(30, 1000, round % 2)};
            last = plugin.Process(channels, channels, 256, events);
            if (last != CLAP_PROCESS_CONTINUE)
                break;
            ++blocks;
            // As an audio thread waits for its device, so that the main thread gets its turn.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ended = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; (i < 100 || blocks < 50) && !ended; ++i) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the audio thread made " << blocks << " blocks";
        EXPECT_LE(plugin.Value(6), 59000);
        EXPECT_NE(plugin.Text(9, plugin.Value(9)), "<none>");
        EXPECT_TRUE(plugin.Save().has_value());
        if (i % 20 == 0) {
            EXPECT_TRUE(plugin.Load(*saved));
        }
    }
    stop = true;
    audio.join();
    EXPECT_EQ(last, CLAP_PROCESS_CONTINUE) << "after " << blocks << " blocks";
    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(host.WrongThreadCalls().empty());
}

} // namespace

} // namespace varnel::clap::test
