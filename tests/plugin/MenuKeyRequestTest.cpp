// VARNEL_REQ_MENU_KEY: the host's navigation keys reach the open popup menu.
#include "../editor/MenuFixture.h"

#include "TestHost.h"
#include "plugin/PlugHelper.h"
#include "plugin/TestPlug.h"

namespace varnel::test {
namespace {

// Puts a live plug-in instance beside the menu fixture, so that a host request can be sent while
// the popup menu is open. Teardown runs in the reverse order of setup: menu, plug-in, module.
class MenuKeyRequest : public MenuFixture {
protected:
    void SetUp() override {
        ModuleLoad();
        plug = std::make_unique<TTestPlug>(host.Raw(), 7);
        MenuFixture::SetUp();
        AddItem(u"One");
        AddItem(u"Two");
        AddItem(u"Three");
    }
    void TearDown() override {
        MenuFixture::TearDown();
        plug.reset();
        ModuleUnload();
    }

    // Declared before plug, which receives its raw pointer, so the host is also destroyed after
    // it.
    host::TestHost host;
    std::unique_ptr<TTestPlug> plug;
};

// Each case opens the menu anew, presses Down to make "&Reset" hot, sends one request and reads
// the hot caption.
TEST_F(MenuKeyRequest, NavigationCodesBecomeKeysOfTheOpenMenu) {
    struct Case {
        std::int32_t index;
        std::intptr_t value;
        std::intptr_t result;
        std::u16string hot; // after the key, starting from "&Reset"; empty once closed
        std::vector<std::u16string> chosen;
    };
    // For index 0 only the sign of the value counts: 1 moves down to "One", -3 moves up once and
    // wraps to "Three". Index 5 is refused with 0 and leaves the hot item alone; 10 chooses it and
    // 11 closes without choosing.
    const Case cases[] = {
        {0, 1, 1, u"One", {}},      {0, -3, 1, u"Three", {}}, // one "up", wrapping, not three
        {0, 0, 1, u"&Reset", {}},   {7, 1, 1, u"One", {}},    {13, 1, 1, u"Three", {}},
        {13, -1, 1, u"&Reset", {}}, {41, 1, 1, u"One", {}},   {42, 1, 1, u"&Reset", {}},
        {43, 1, 1, u"&Reset", {}},  {5, 1, 0, u"&Reset", {}}, {10, 1, 1, u"", {u"&Reset"}},
        {11, 1, 1, u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << ", " << c.value);
        events.clear();
        // Neither 0 nor 1, so a step that never ran fails the comparison.
        std::intptr_t result = -1;
        std::u16string hot;
        RunMenu({200, 150},
                {
                    [] { Key(platform::VK_DOWN); },
                    [&] { result = plug->HandleRequest(VARNEL_REQ_MENU_KEY, c.index, c.value); },
                    [&] { hot = HotCaption(); },
                });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(hot, c.hot);
        EXPECT_EQ(events, c.chosen);
    }
    // With no menu open the same codes are no keys at all: nothing is chosen or edited, no
    // control moves.
    events.clear();
    // A snapshot of the parameters, since the requests below must change none of them.
    std::vector<std::int32_t> before;
    for (int i = 0; i < kNumParams; ++i)
        before.push_back(plug->ParamValue(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "no menu: " << c.index << ", " << c.value);
        EXPECT_EQ(plug->HandleRequest(VARNEL_REQ_MENU_KEY, c.index, c.value), 0);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(host.Edits().empty());
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(plug->ParamValue(i), before[static_cast<std::size_t>(i)]) << i;
}

} // namespace
} // namespace varnel::test
