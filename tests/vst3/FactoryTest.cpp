// The bundle's surface as a host scans it: the factory, its one class, the objects it makes and
// their interfaces, buses and sample formats.
#include "ClassIds.h"
#include "Vst3Host.h"
#include "Vst3Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel::vst3::test {

namespace {

// Loads the bundle and goes through its function tables as a host does: from the factory to its
// class description, then to an instance and its component, controller and processor. Each pointer
// obtained from the factory or a query holds a reference that the test gives back. The library is
// declared ahead of what is made from it, so it is destroyed last. Refusals are checked next to
// the calls that succeed, since a host may probe with any index, class or interface.
TEST(Vst3Factory, DescribesOneFilterEffect) {
    const Vst3Library library(BundleBinary());
    v3_plugin_factory** factory = library.Factory();
    ASSERT_NE(factory, nullptr);
    const auto& table = Methods<v3_plugin_factory>(factory);
    v3_factory_info info{};
    ASSERT_EQ(table.get_factory_info(factory, &info), V3_OK);
    EXPECT_STREQ(info.vendor, "Varnel");
    ASSERT_EQ(table.num_classes(factory), 1);
    // Index 1 is one past the only class, so the call has to refuse before it touches the null
    // pointer.
    EXPECT_NE(table.get_class_info(factory, 1, nullptr), V3_OK);

    // Each query adds a reference to the same object. With the one from Factory() that makes
    // three, hence the counts 2, 1 and 0 at the end.
    auto** factory2 = Query<v3_plugin_factory_2>(factory, v3_plugin_factory_2_iid);
    ASSERT_NE(factory2, nullptr);
    v3_class_info_2 info2{};
    ASSERT_EQ(WholeTable<v3_plugin_factory_cpp>(factory2).v2.get_class_info_2(factory2, 0, &info2),
              V3_OK);
    EXPECT_TRUE(SameId(info2.class_id, kEffectClassId.data()));
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.sub_categories, "Fx|Filter");
    EXPECT_STREQ(info2.name, "Quillon");

    auto** factory3 = Query<v3_plugin_factory_3>(factory, v3_plugin_factory_3_iid);
    ASSERT_NE(factory3, nullptr);
    v3_class_info_3 info3{};
    ASSERT_EQ(
        WholeTable<v3_plugin_factory_cpp>(factory3).v3.get_class_info_utf16(factory3, 0, &info3),
        V3_OK);
    EXPECT_EQ(Utf8FromUtf16(info3.name, 64), "Quillon");

    // Every reference handed out goes back; the last one deletes the factory (the sanitizer
    // build sees a leak or a double free).
    EXPECT_EQ(Unref(factory3), 2u);
    EXPECT_EQ(Unref(factory2), 1u);
    EXPECT_EQ(Unref(factory), 0u);
}

TEST(Vst3Factory, MakesOnlyItsOwnClass) {
    const Vst3Library library(BundleBinary());
    v3_plugin_factory** factory = library.Factory();
    const auto& table = Methods<v3_plugin_factory>(factory);
    static constexpr const v3_tuid kOtherClass = V3_ID(1, 2, 3, 4);
    // Starts as a non-null value, its own address, so that null afterwards shows the factory
    // cleared it.
    void* object = &object;
    EXPECT_NE(table.create_instance(factory, kOtherClass, v3_component_iid, &object), V3_OK);
    EXPECT_EQ(object, nullptr);
    // A class asked for an interface it does not have gives nothing and leaks nothing.
    object = &object;
    EXPECT_NE(table.create_instance(factory, kEffectClassId.data(), v3_plugin_factory_iid, &object),
              V3_OK);
    EXPECT_EQ(object, nullptr);
    Unref(factory);
}

TEST(Vst3Component, IsItsOwnControllerWithStereoOrMonoBuses) {
    const Vst3Library library(BundleBinary());
    Vst3Instance instance(library, 48000, 512);
    v3_component** component = instance.Component();
    const auto& comp = instance.ComponentTable();

    // The controller is the component itself: no class of its own, reached by a query.
    v3_tuid controllerClass{};
    EXPECT_NE(comp.get_controller_class_id(component, controllerClass), V3_OK);
    // The same pointer has to come back, not just an equal interface. The query took a reference,
    // which is released at once.
    auto** fromController = Query<v3_component>(instance.Controller(), v3_component_iid);
    EXPECT_EQ(fromController, component);
    Unref(fromController);
    EXPECT_EQ(Query<v3_component>(component, v3_plugin_view_iid), nullptr);

    EXPECT_EQ(comp.get_bus_count(component, V3_AUDIO, V3_INPUT), 1);
    EXPECT_EQ(comp.get_bus_count(component, V3_AUDIO, V3_OUTPUT), 1);
    EXPECT_EQ(comp.get_bus_count(component, V3_EVENT, V3_INPUT), 0);
    v3_bus_info bus{};
    ASSERT_EQ(comp.get_bus_info(component, V3_AUDIO, V3_OUTPUT, 0, &bus), V3_OK);
    EXPECT_EQ(bus.channel_count, 2);
    EXPECT_EQ(bus.bus_type, V3_MAIN);
    EXPECT_EQ(Utf8FromUtf16(bus.bus_name, 128), "Output");
    EXPECT_NE(comp.get_bus_info(component, V3_AUDIO, V3_OUTPUT, 1, &bus), V3_OK);

    const auto& proc = instance.ProcessorTable();
    v3_audio_processor** processor = instance.Processor();
    struct Arrangement {
        v3_speaker_arrangement in;
        v3_speaker_arrangement out;
        bool accepted;
    };
    // The order matters: mono is accepted first and stereo second, so the stereo read back after
    // the loop shows both that the second call took effect and that the three refused pairs left
    // it alone.
    const Arrangement cases[] = {
        {V3_SPEAKER_M, V3_SPEAKER_M, true},
        {V3_SPEAKER_L | V3_SPEAKER_R, V3_SPEAKER_L | V3_SPEAKER_R, true},
        {V3_SPEAKER_M, V3_SPEAKER_L | V3_SPEAKER_R, false},
        {V3_SPEAKER_L | V3_SPEAKER_R | V3_SPEAKER_C, V3_SPEAKER_L | V3_SPEAKER_R, false},
        {V3_SPEAKER_L | V3_SPEAKER_R, 0, false},
    };
    // Only between activations.
    v3_speaker_arrangement mono = V3_SPEAKER_M;
    // The same mono pair is accepted once the instance is inactive, so here only the active state
    // can be the reason for the refusal.
    EXPECT_NE(proc.set_bus_arrangements(processor, &mono, 1, &mono, 1), V3_OK);
    instance.SetActive(false);
    // Copied for each pass, because the call takes pointers to the arrangements and the table is
    // const.
    for (Arrangement c : cases)
        EXPECT_EQ(proc.set_bus_arrangements(processor, &c.in, 1, &c.out, 1) == V3_OK, c.accepted)
            << c.in << " -> " << c.out;
    v3_speaker_arrangement arrangement = 0;
    ASSERT_EQ(proc.get_bus_arrangement(processor, V3_OUTPUT, 0, &arrangement), V3_OK);
    EXPECT_EQ(arrangement, static_cast<v3_speaker_arrangement>(V3_SPEAKER_L | V3_SPEAKER_R));

    EXPECT_EQ(proc.can_process_sample_size(processor, V3_SAMPLE_32), V3_OK);
    // Only 32-bit samples are taken; a host that asks for 64-bit has to be told no before it sends
    // such buffers.
    EXPECT_NE(proc.can_process_sample_size(processor, V3_SAMPLE_64), V3_OK);
    EXPECT_EQ(proc.get_latency_samples(processor), 0u);
}

} // namespace

} // namespace varnel::vst3::test
