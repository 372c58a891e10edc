// quillon play with its editor in a real window under an Xvfb of the test's own: a real drag on
// a knob (xdotool) changes the audio that comes out of JACK from the block after it on.
#include "CommandFixture.h"
#include "JackTestClients.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

namespace varnel::host {
namespace {

using namespace jacktest;

// The top-level window of the size of the editor at 96 pixels per inch, in root coordinates.
bool FindEditor(int& x, int& y) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                a.width == 279 && a.height == 220) {
                x = a.x;
                y = a.y;
                found = true;
            }
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

class PlayX11 : public CommandTest {};

TEST_F(PlayX11, ADragOnTheCutoffKnobChangesTheAudioFromTheNextBlockOn) {
    const test::XvfbServer xvfb("1024x768x24");
    if (!xvfb.Started() || !test::OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh installs them)";
    const DummyServer server;
    if (!server.Installed())
        GTEST_SKIP() << "needs jackd (scripts/setup.sh installs jackd2)";
    ASSERT_TRUE(server.Ready()) << server.Problem();
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1); // the user's scale stays out of it
    const std::vector<std::string> settings = {
        "--set", "Filter On/Off=1", "--set", "Filter Cutoff=80", "--set", "Filter Resonance=60"};
    std::vector<std::string> play = {"play"};
    play.insert(play.end(), settings.begin(), settings.end());
    const StartedCommand quillon = Start(play);
    ASSERT_TRUE(WaitForPort("quillon:out_right")) << Collected(-1).err;
    int x = 0, y = 0;
    const auto shown = std::chrono::steady_clock::now() + 20s;
    while (!FindEditor(x, y) && std::chrono::steady_clock::now() < shown)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(FindEditor(x, y)) << "the editor's window did not show";

    // Four seconds of signal; the drag comes in its second.
    const Sound signal = TestSignal(kRate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4 * kRate);
    FeedAndRecord clients(signal);
    ASSERT_TRUE(clients.Ok());
    ASSERT_TRUE(clients.Connect());
    ASSERT_TRUE(clients.WaitUntilRecorded(kRate))
        << "the signal's first second did not come through";
    // The cutoff knob ("FREQ.") sits at (133, 100) of the panel; dragging up raises the cutoff.
    const int knobX = x + 133, knobY = y + 100;
    const std::size_t beforeDrag = clients.RecordedFrames();
    std::string drag =
        "xdotool mousemove " + std::to_string(knobX) + " " + std::to_string(knobY) + " mousedown 1";
    for (int step = 1; step <= 8; ++step)
        drag += " sleep 0.02 mousemove " + std::to_string(knobX) + " " +
                std::to_string(knobY - 6 * step);
    drag += " mouseup 1";
    ASSERT_EQ(std::system(drag.c_str()), 0);
    ASSERT_TRUE(clients.WaitUntilDone());

    kill(quillon.pid, SIGINT);
    const CommandResult played = Wait(quillon);
    EXPECT_EQ(played.exitCode, 0) << played.err;

    WriteSound(Path("signal.wav"), signal);
    std::vector<std::string> render = {
        "render",  Path("signal.wav"),      "-o", OutPath("render.wav"),
        "--block", std::to_string(kPeriod), "-q"};
    render.insert(render.end(), settings.begin(), settings.end());
    ASSERT_EQ(Run(render).exitCode, 0);
    const Sound untouched = ReadSound(OutPath("render.wav"));
    const Sound recorded = clients.Recording();
    ASSERT_EQ(untouched.samples.size(), recorded.samples.size());

    // Until the drag the audio is the render's to the bit; after it, it is not, and the change
    // begins at a block's start.
    const std::size_t first = FirstDifference(untouched, recorded) / 2;
    EXPECT_LT(first, recorded.Frames()) << "the drag changed nothing";
    EXPECT_GE(first, beforeDrag / kPeriod * kPeriod);
    EXPECT_EQ(first % kPeriod, 0u) << "the change began inside a block, at frame " << first;
}

} // namespace
} // namespace varnel::host
