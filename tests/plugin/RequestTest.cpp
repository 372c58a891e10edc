// HandleRequest codes as a host sends them.
#include "ModuleTest.h"

#include "HostStream.h"
#include "platform/Window.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace varnel::host {
namespace {

using Requests = ModuleTest;

// What a host can observe of an instance: its state, and what it renders from a fixed signal
// with the filter, squarize and the puncher all running.
struct Observed {
    std::vector<std::uint8_t> state;
    std::vector<float> samples;
    friend bool operator==(const Observed&, const Observed&) = default;
};

Observed Observe(const PluginInstance& plug) {
    Observed seen;
    MemoryStream stream;
    plug.Save(stream);
    seen.state = stream.Bytes();
    std::vector<VarnelStereoFrame> in(2048);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = {std::sin(0.05f * static_cast<float>(i)), 0.5f - static_cast<float>(i % 64) / 64};
    std::vector<VarnelStereoFrame> out(in.size());
    plug.Render(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
    for (const VarnelStereoFrame& frame : out) {
        seen.samples.push_back(frame.left);
        seen.samples.push_back(frame.right);
    }
    return seen;
}

// The filter on with a lower cutoff, squarize at 20000, a short puncher cycle (Impact 300,
// Preserve 500, Amount 30000), mostly wet.
void Configure(const PluginInstance& plug) {
    plug.Request(VARNEL_REQ_SAMPLE_RATE, 0, 44100);
    plug.Request(VARNEL_REQ_BLOCK_SIZE, 0, 2048);
    for (const auto& [index, value] :
         {std::pair{3, 1}, {6, 30000}, {2, 20000}, {9, 300}, {10, 500}, {11, 30000}, {1, 100}})
        plug.Parameter(index, value, VARNEL_PF_STORE);
}

TEST_F(Requests, CodesWithoutAMeaningChangeNothingAHostCanSeeWhereRealOnesDo) {
    struct Case {
        std::int32_t code;
        std::int32_t index;
        std::intptr_t value;
        bool changes;
    };
    // Values that the requests which do mean something would act on.
    const Case cases[] = {
        {1, 9, 48000, false},
        {5, 9, 48000, false},
        {VARNEL_REQ_NOTHING, 9, 48000, false},
        {22, 0, 48000, false},
        {24, 0, 48000, false},
        {99, 9, 48000, false},
        {-1, 0, 48000, false},
        {1 << 30, 0, 48000, false},
        {VARNEL_REQ_SAMPLE_RATE, 0, 0, false},  // no rate: the last one stays
        {VARNEL_REQ_SAMPLE_RATE, 0, -1, false}, // nor a negative one
        {VARNEL_REQ_SAMPLE_RATE, 0, 48000, true},
        {VARNEL_REQ_RESET, 0, 0, true}, // the puncher starts its cycle over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << ", value " << c.value);
        TestHost referenceHost;
        auto reference = Create(referenceHost);
        TestHost host;
        auto plug = Create(host);
        Configure(*reference);
        Configure(*plug);
        // Half a render in, so that a reset has a running puncher to restart.
        Observe(*reference);
        Observe(*plug);
        host.ClearRecords();

        EXPECT_EQ(plug->Request(c.code, c.index, c.value), 0);
        EXPECT_EQ(Observe(*plug) != Observe(*reference), c.changes);
        EXPECT_TRUE(host.Requests().empty());
        EXPECT_TRUE(host.Edits().empty());
        EXPECT_EQ(plug->Raw()->EditorHandle, 0) << "only VARNEL_REQ_EDITOR makes the editor";
    }
}

// The value argument carries the parent window: a handle shows the editor inside it, 0 takes the
// editor out again.
TEST_F(Requests, ShowingAndHidingTheEditorMovesItsPanel) {
    TestHost host;
    auto plug = Create(host);
    platform::WindowCreateInfo info;
    info.width = 400;
    info.height = 300;
    const platform::WindowHandle hostWindow = platform::CreateWindow(info);

    plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
    // The handle is copied because the last check needs it after the instance is gone.
    const auto panel = static_cast<platform::WindowHandle>(plug->Raw()->EditorHandle);
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(platform::GetParent(panel), hostWindow);
    EXPECT_TRUE(platform::IsWindowShown(panel));

    // Hiding keeps the same panel alive under another parent, so the handle stays valid while the
    // host window ends up without children.
    plug->Request(VARNEL_REQ_EDITOR, 0, 0);
    EXPECT_EQ(plug->Raw()->EditorHandle, static_cast<std::intptr_t>(panel));
    EXPECT_NE(platform::GetParent(panel), hostWindow);
    EXPECT_TRUE(platform::GetChildren(hostWindow).empty());

    plug.reset();
    EXPECT_FALSE(platform::IsWindow(panel)) << "the panel goes with the instance";
    platform::DestroyWindow(hostWindow);
}

TEST_F(Requests, AnEditorPictureNeedsAnEditorWindowAndIsPaintedOnceShown) {
    TestHost host;
    auto plug = Create(host);
    std::uint8_t pixels[16] = {};
    // Two rows of two pixels at three bytes each need 12 of the 16 bytes; the other four stay 0
    // and show any overrun.
    VarnelPictureRequest picture{pixels, 2, 2, 0, 0, 0};
    plug->Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&picture));
    EXPECT_EQ(picture.WidthWritten, 0);
    EXPECT_EQ(picture.HeightWritten, 0);

    platform::WindowCreateInfo info;
    info.width = 300;
    info.height = 250;
    const platform::WindowHandle hostWindow = platform::CreateWindow(info);
    plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
    // The same structure is sent again, so the 0 x 0 from the request without an editor has to be
    // replaced by the real size.
    plug->Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&picture));
    EXPECT_EQ(picture.WidthWritten, 2);
    EXPECT_EQ(picture.HeightWritten, 2);
    // Blue, green, red of the panel's colour, bottom row first.
    EXPECT_EQ(pixels[0], 90);
    EXPECT_EQ(pixels[1], 90);
    EXPECT_EQ(pixels[2], 89);
    // The rows fill bytes 0 to 5 and 6 to 11. If rows were padded to four bytes, the second would
    // start at 8 and index 12 would hold a colour.
    EXPECT_EQ(pixels[12], 0) << "rows of exactly 2 x 3 bytes";
    plug->Request(VARNEL_REQ_EDITOR, 0, 0);
    platform::DestroyWindow(hostWindow);
}

} // namespace
} // namespace varnel::host
