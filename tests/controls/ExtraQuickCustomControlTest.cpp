// Files dropped on a panel, delivered by the headless backend as a synthetic drop.
#include "QuickPanelFixture.h"

#include "platform/DropFiles.h"
#include "platform/Headless.h"
#include "platform/Messages.h"

namespace varnel::test {
namespace {

using ExtraQuickCustomControlTest = QuickPanel;

TEST_F(ExtraQuickCustomControlTest, AHandlerMakesThePanelTakeDroppedFiles) {
    Show();
    const Point over{kOrigin.x + 30, kOrigin.y + 40};
    EXPECT_FALSE(platform::headless::DropFiles(over, {"/tmp/a.wav"})) << "no handler: refused";

    std::vector<std::u16string> got;
    Point at;
    panel.SetOnDropFiles([&](TComponent&, const std::vector<std::u16string>& files, Point p) {
        got = files;
        at = p;
    });
    const std::string longPath = "/" + std::string(300, 'x');
    ASSERT_TRUE(platform::headless::DropFiles(over, {"/tmp/a.wav", "/tmp/ü.flac", longPath}));
    platform::PumpMessages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], u"/tmp/a.wav");
    EXPECT_EQ(got[1], u"/tmp/ü.flac");
    EXPECT_EQ(got[2].size(), TExtraQuickCustomControl::kMaxPath);
    EXPECT_EQ(at, (Point{30, 40}));
    EXPECT_EQ(platform::PendingDropCount(), 0) << "the drop is finished";

    // A drop on a windowed child that takes no files goes to the panel, in its coordinates.
    TQuickWinControl child;
    child.SetBounds(100, 50, 40, 40);
    child.SetParent(&panel);
    got.clear();
    ASSERT_TRUE(platform::headless::DropFiles({kOrigin.x + 110, kOrigin.y + 60}, {"/x"}));
    platform::PumpMessages();
    EXPECT_EQ(got, std::vector<std::u16string>{u"/x"});
    EXPECT_EQ(at, (Point{110, 60}));

    panel.SetOnDropFiles(nullptr);
    EXPECT_FALSE(platform::headless::DropFiles(over, {"/tmp/a.wav"}));
    child.SetParent(nullptr);
}

} // namespace
} // namespace varnel::test
