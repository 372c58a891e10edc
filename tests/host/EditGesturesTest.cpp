// The editor's edits as a host's gestures.
#include "EditGestures.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace varnel::host {
namespace {

using Step = EditGestures::Step;
using Call = std::tuple<Step, int, std::int32_t>;

// Records what reaches the host; takes nothing while closed, as a full queue or a missing
// handler does.
struct Recorder {
    std::vector<Call> calls;
    bool open = true;

    EditGestures Gestures() {
        return EditGestures([this](Step step, int index, std::int32_t raw) {
            if (!open)
                return false;
            calls.emplace_back(step, index, step == Step::End ? 0 : raw);
            return true;
        });
    }
};

TEST(EditGestures, ADragIsOneGestureThatEndsWhenTheMouseIsLetGo) {
    Recorder host;
    EditGestures gestures = host.Gestures();
    EXPECT_TRUE(gestures.Edit(6, 100));
    EXPECT_FALSE(gestures.Tick(true));
    EXPECT_TRUE(gestures.Edit(6, 120));
    EXPECT_EQ(
        host.calls,
        (std::vector<Call>{{Step::Begin, 6, 100}, {Step::Value, 6, 100}, {Step::Value, 6, 120}}));
    EXPECT_TRUE(gestures.Tick(false));
    EXPECT_FALSE(gestures.Tick(false));
    EXPECT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls.back(), (Call{Step::End, 6, 0}));
}

TEST(EditGestures, AnotherParameterEndsTheGestureAndARefusedBeginOpensNone) {
    Recorder host;
    EditGestures gestures = host.Gestures();
    // A wheel step holds no mouse: a gesture of its own.
    gestures.Edit(2, 1);
    gestures.Edit(9, 2);
    EXPECT_TRUE(gestures.End());
    EXPECT_FALSE(gestures.End());
    EXPECT_EQ(host.calls, (std::vector<Call>{{Step::Begin, 2, 1},
                                             {Step::Value, 2, 1},
                                             {Step::End, 2, 0},
                                             {Step::Begin, 9, 2},
                                             {Step::Value, 9, 2},
                                             {Step::End, 9, 0}}));

    host.open = false;
    EXPECT_FALSE(gestures.Edit(3, 7));
    host.open = true;
    // Nothing was opened, so nothing ends; the next edit begins afresh.
    EXPECT_FALSE(gestures.Tick(false));
    EXPECT_TRUE(gestures.Edit(3, 8));
    EXPECT_EQ(host.calls.size(), 8u);
    EXPECT_EQ(host.calls[6], (Call{Step::Begin, 3, 8}));
}

} // namespace
} // namespace varnel::host
