// The editor's edits as the host's gestures.
#include "EditGestures.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

namespace varnel::vst3::test {

namespace {

using Kind = HandlerCall::Kind;

// Plays the editor's part against a handler that records its calls, and checks which begin,
// perform and end calls come out. A gesture stays open for one parameter across edits and ends
// when a tick finds the mouse up, when another parameter is edited or when End is called. Calls
// keeps only kind and id, so a whole sequence compares at once and values are checked apart. The
// handler is declared before the gestures and so outlives them.
std::vector<std::pair<Kind, v3_param_id>> Calls(const ComponentHandler& handler) {
    std::vector<std::pair<Kind, v3_param_id>> calls;
    for (const HandlerCall& call : handler.calls)
        calls.emplace_back(call.kind, call.id);
    return calls;
}

TEST(Vst3EditGestures, ADragIsOneGestureThatEndsWhenTheMouseIsLetGo) {
    ComponentHandler handler;
    EditGestures gestures;
    gestures.SetHandler(handler.Pointer());
    gestures.Edit(6, 0.5);
    gestures.Tick(true);
    gestures.Edit(6, 0.6);
    gestures.Tick(true);
    EXPECT_EQ(Calls(handler), (std::vector<std::pair<Kind, v3_param_id>>{
                                  {Kind::Begin, 6}, {Kind::Perform, 6}, {Kind::Perform, 6}}));
    // The second tick finds nothing open and must not send another end.
    gestures.Tick(false);
    gestures.Tick(false);
    EXPECT_EQ(handler.calls.back().kind, Kind::End);
    EXPECT_EQ(handler.calls.size(), 4u);
    EXPECT_EQ(handler.calls[2].value, 0.6);
}

TEST(Vst3EditGestures, AnotherParameterOrNoHandlerEndsTheGesture) {
    ComponentHandler handler;
    EditGestures gestures;
    gestures.SetHandler(handler.Pointer());
    // A wheel step holds no mouse: a gesture that the next tick ends.
    gestures.Edit(2, 0.1);
    // Ends the gesture on 2 before one on 9 begins, so the two never overlap.
    gestures.Edit(9, 0.2);
    gestures.End();
    gestures.End();
    EXPECT_EQ(Calls(handler), (std::vector<std::pair<Kind, v3_param_id>>{{Kind::Begin, 2},
                                                                         {Kind::Perform, 2},
                                                                         {Kind::End, 2},
                                                                         {Kind::Begin, 9},
                                                                         {Kind::Perform, 9},
                                                                         {Kind::End, 9}}));
    gestures.SetHandler(nullptr);
    gestures.Edit(3, 1.0);
    gestures.Tick(false);
    // Still the six calls from before: without a handler, neither the edit nor the tick reaches
    // the old one.
    EXPECT_EQ(handler.calls.size(), 6u);
}

} // namespace

} // namespace varnel::vst3::test
