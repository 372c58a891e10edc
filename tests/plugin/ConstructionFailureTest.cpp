// A construction that fails part-way leaves no trace in the module's process-wide state.
#include "AllocationProbe.h"
#include "TestHost.h"
#include "framework/Application.h"
#include "plugin/PlugHelper.h"
#include "plugin/TestPlug.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace varnel {
namespace {

// The parameter says whether another instance is already alive, so the shared state is checked
// both empty and in use.
class ConstructionFailure : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ModuleLoad(); }
    void TearDown() override { ModuleUnload(); }
};

// Builds the plug again and again, failing one allocation later each time, and compares the shared
// state with a snapshot after every failure.
TEST_P(ConstructionFailure, AnAllocationFailingAnywhereLeavesNoTrace) {
    const bool withLiveInstance = GetParam();
    host::TestHost liveHost;
    liveHost.SetMainWindow(0x1111);
    liveHost.SetAppWindow(0x2222);
    std::unique_ptr<TTestPlug> live;
    if (withLiveInstance)
        live = std::make_unique<TTestPlug>(liveHost.Raw(), 1);

    TPlugHelper& helper = *TPlugHelper::Module();
    TApplication& application = TApplication::Instance();
    // The snapshot is taken after the live instance exists, so its own entries belong to the
    // expected state.
    const auto instancesBefore = helper.Instances();
    const auto mainWindowBefore = helper.MainWindow;
    const auto mainFormBefore = application.MainFormHandle();
    const bool hooksBefore = bool(application.OnHint);

    host::TestHost failingHost;
    // These handles differ from the live host's, so a main window left behind by a failed
    // construction would show in the comparison.
    failingHost.SetMainWindow(0x3333);
    failingHost.SetAppWindow(0x4444);
    int failures = 0;
    // With n = 1 the first allocation fails, with n = 2 the second, and so on until n is beyond
    // the last one and the constructor completes.
    for (std::int64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        test::AllocationProbe probe;
        probe.FailAllocation(n);
        try {
            TTestPlug plug(failingHost.Raw(), 2);
            probe.FailAllocation(0);
            EXPECT_FALSE(probe.Failed());
            break;
        } catch (const std::bad_alloc&) {
            probe.FailAllocation(0);
            ++failures;
        }
        EXPECT_EQ(helper.Instances(), instancesBefore);
        EXPECT_TRUE(helper.VisibleEditors().empty());
        EXPECT_EQ(helper.MainWindow, mainWindowBefore);
        EXPECT_EQ(application.MainFormHandle(), mainFormBefore);
        EXPECT_EQ(bool(application.OnHint), hooksBefore);
        EXPECT_EQ(bool(application.OnGetMainFormHandle), hooksBefore);
        // Stops a loop that would otherwise never end if construction failed for every n.
        ASSERT_LT(n, 100000) << "construction never succeeded";
    }
    EXPECT_GT(failures, 10) << "the failure points should cover the whole construction";
    EXPECT_EQ(helper.Instances(), instancesBefore) << "the successful instance is gone again";
}

// Runs with false, where the plug is the first instance, and with true, where it is the second.
INSTANTIATE_TEST_SUITE_P(FirstAndSecondInstance, ConstructionFailure, ::testing::Bool());

} // namespace
} // namespace varnel
