// Construction and destruction as the host sees them.
#include "ModuleTest.h"

#include <array>

namespace varnel::host {
namespace {

using InstanceLifecycle = ModuleTest;

TEST_F(InstanceLifecycle, ConstructionSendsItsRequestsInOrderWithTheNewTag) {
    TestHost host;
    auto plug = Create(host, 0x1234);
    const auto requests = host.Requests();

    // The order of the codes is part of what is checked, so an added, dropped or swapped
    // construction request fails here.
    const std::array<std::int32_t, 5> expected = {13, 46, 71, 29, 33};
    // Stops the test on a count mismatch, since the loop indexes requests by the expected size.
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].code, expected[i]);
        EXPECT_EQ(requests[i].tag, 0x1234);
        EXPECT_EQ(requests[i].index, 0);
        // Only code 33 carries a value, 1; the other four send 0.
        EXPECT_EQ(requests[i].value, expected[i] == 33 ? 1 : 0);
    }
}

TEST_F(InstanceLifecycle, EveryParameterStartsAtTheEditorsDesignedValue) {
    TestHost host;
    auto plug = Create(host);
    const std::array<std::int32_t, 12> defaults = {127,   64, 1, 0, 0,    32768,
                                                   32768, 0,  0, 0, 7500, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(plug->ReadParameter(i), defaults[i]) << "parameter " << i;
    EXPECT_TRUE(host.Edits().empty()) << "construction reports no user edit";
}

TEST_F(InstanceLifecycle, TwoInstancesKeepTheirOwnParametersAndTags) {
    TestHost hostA;
    TestHost hostB;
    auto a = Create(hostA, 100);
    auto b = Create(hostB, 200);

    a->Parameter(0, 10, VARNEL_PF_STORE);
    // Only this store asks for the text to be shown, so a hint must reach hostB and none may reach
    // hostA.
    b->Parameter(0, 20, VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT);
    EXPECT_EQ(a->ReadParameter(0), 10);
    EXPECT_EQ(b->ReadParameter(0), 20);

    ASSERT_FALSE(hostB.Hints().empty());
    EXPECT_EQ(hostB.Hints().back().tag, 200);
    EXPECT_TRUE(hostA.Hints().empty());
    for (const RequestRecord& request : hostA.Requests())
        EXPECT_EQ(request.tag, 100);
}

TEST_F(InstanceLifecycle, DestroyAndCreateAgainManyTimes) {
    // Leaks and use-after-free show up under AddressSanitizer.
    TestHost host;
    for (int cycle = 0; cycle < 200; ++cycle) {
        auto first = Create(host, cycle);
        auto second = Create(host, cycle + 1000);
        first->Request(VARNEL_REQ_EDITOR, 0, 0x77);
        // A zero window takes the editor out of the host's window again, so the first instance is
        // destroyed after its editor was shown and parked.
        first->Request(VARNEL_REQ_EDITOR, 0, 0);
        second->Parameter(8, 2, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
        first.reset();
        // Relation 2 in parameter 8 derives 15000 for parameter 9, and the value must outlive the
        // first instance.
        EXPECT_EQ(second->ReadParameter(9), 15000);
    }
}

TEST(ModuleReload, LoadCreateDestroyUnloadCycles) {
    for (int cycle = 0; cycle < 20; ++cycle) {
        // Locals are destroyed in reverse order: the instance goes first, then its host, and the
        // module last, so the plug-in's code is still loaded while the instance is torn down. Keep
        // this declaration order.
        ModuleLoader module(ModuleLoader::DefaultModulePath());
        TestHost host;
        PluginInstance plug(module.Entry(), host, cycle);
        EXPECT_EQ(plug.ReadParameter(10), 7500);
    }
}

} // namespace
} // namespace varnel::host
