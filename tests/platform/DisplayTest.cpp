#include "TestEnvironment.h"

#include "platform/Display.h"
#include "platform/Headless.h"

#include <gtest/gtest.h>

namespace varnel::platform {
namespace {

// VARNEL_PPI stands for every display's own pixels per inch; what is no positive whole number
// leaves the display's.
TEST(Display, VarnelPpiReplacesEveryDisplaysPixelsPerInch) {
    headless::SetPixelsPerInch(120);
    struct Case {
        const char* value;
        int ppi;
    };
    for (const Case c : {Case{"144", 144}, Case{"96", 96}, Case{"", 120}, Case{"144dpi", 120},
                         Case{"0", 120}, Case{"-144", 120}, Case{"99999999999", 120}}) {
        SCOPED_TRACE(c.value);
        test::SetEnv("VARNEL_PPI", c.value);
        EXPECT_EQ(GetPixelsPerInch(), c.ppi);
        EXPECT_EQ(MonitorFromPoint({-100000, 5}).pixelsPerInch, c.ppi);
        for (const MonitorInfo& m : GetMonitors())
            EXPECT_EQ(m.pixelsPerInch, c.ppi);
    }
    test::UnsetEnv("VARNEL_PPI");
    EXPECT_EQ(GetPixelsPerInch(), 120);
    headless::SetPixelsPerInch(96);
}

} // namespace
} // namespace varnel::platform
