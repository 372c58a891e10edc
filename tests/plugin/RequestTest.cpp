// HandleRequest codes as a host sends them.
#include "ModuleTest.h"

#include "platform/Window.h"

#include <cstring>

namespace varnel::host {
namespace {

using Requests = ModuleTest;

TEST_F(Requests, EveryCodeAnswersZeroAndUnknownCodesChangeNothing) {
    TestHost host;
    auto plug = Create(host);
    host.ClearRecords();
    for (std::int32_t code : {1, 2, 3, 4, 5, 12, 21, 22, 23, 24, 35, 99, -1, 1 << 30})
        EXPECT_EQ(plug->Request(code, 0, 0), 0) << "code " << code;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(plug->ReadParameter(i), plug->Parameter(i, 0, VARNEL_PF_READ));
    EXPECT_TRUE(host.Requests().empty());
    EXPECT_EQ(plug->Raw()->EditorHandle, 0) << "only VARNEL_REQ_EDITOR creates the editor window";
}

TEST_F(Requests, MenuNavigationAnswersZeroWhileNoMenuIsOpen) {
    TestHost host;
    auto plug = Create(host);
    for (std::int32_t index : {0, 7, 10, 11, 13, 41, 43})
        for (std::intptr_t value : {-1, 1})
            EXPECT_EQ(plug->Request(VARNEL_REQ_MENU_KEY, index, value), 0) << index;
}

TEST_F(Requests, ShowingAndHidingTheEditorMovesItsPanel) {
    TestHost host;
    auto plug = Create(host);
    platform::WindowCreateInfo info;
    info.width = 400;
    info.height = 300;
    const platform::WindowHandle hostWindow = platform::CreateWindow(info);

    plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
    const auto panel = static_cast<platform::WindowHandle>(plug->Raw()->EditorHandle);
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(platform::GetParent(panel), hostWindow);
    EXPECT_TRUE(platform::IsWindowShown(panel));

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
    VarnelPictureRequest picture{pixels, 2, 2, 0, 0, 0};
    plug->Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&picture));
    EXPECT_EQ(picture.WidthWritten, 0);
    EXPECT_EQ(picture.HeightWritten, 0);

    platform::WindowCreateInfo info;
    info.width = 300;
    info.height = 250;
    const platform::WindowHandle hostWindow = platform::CreateWindow(info);
    plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
    plug->Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&picture));
    EXPECT_EQ(picture.WidthWritten, 2);
    EXPECT_EQ(picture.HeightWritten, 2);
    // Blue, green, red of the panel's colour, bottom row first.
    EXPECT_EQ(pixels[0], 90);
    EXPECT_EQ(pixels[1], 90);
    EXPECT_EQ(pixels[2], 89);
    EXPECT_EQ(pixels[12], 0) << "rows of exactly 2 x 3 bytes";
    plug->Request(VARNEL_REQ_EDITOR, 0, 0);
    platform::DestroyWindow(hostWindow);
}

} // namespace
} // namespace varnel::host
