#pragma once

#include <cstdint>
#include <functional>

namespace varnel::host {

// Turns the editor's edits, which carry no gesture of their own, into a host's gestures: the
// first edit of a parameter begins one, which ends when the user lets go (no window holds the
// mouse any more, seen on the host's timer) or moves on to another parameter. A wheel step or a
// menu choice, which holds no mouse, is a gesture of its own that ends at the next tick.
// [the host's user-interface thread]
class EditGestures {
public:
    enum class Step { Begin, Value, End };
    // Delivers a step to the host; false when it could not be taken (a begin that is refused
    // opens no gesture, and its value is dropped).
    using Sink = std::function<bool(Step step, int index, std::int32_t raw)>;

    explicit EditGestures(Sink sink) : sink_(std::move(sink)) {}

    // Each returns whether anything reached the host.
    bool Edit(int index, std::int32_t raw);
    bool Tick(bool mouseHeld);
    // Ends an open gesture, as when the editor goes away.
    bool End();

private:
    Sink sink_;
    bool open_ = false;
    int index_ = 0;
};

} // namespace varnel::host
