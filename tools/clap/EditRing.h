#pragma once

#include "EditGestures.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace varnel::clap {

// What the editor tells the host, in the order the user did it.
struct EditEvent {
    host::EditGestures::Step step = host::EditGestures::Step::Value;
    int index = 0;
    std::int32_t value = 0;
};

// A fixed ring from the main thread (the editor) to whichever thread hands the events to the
// host (process on the audio thread, or flush): one writer and one reader at a time, no lock,
// no allocation. A full ring drops the newest events; a drag sends far fewer between two
// blocks than it holds.
class EditRing {
public:
    static constexpr std::size_t kCapacity = 1024;

    // Fails when fewer than keepFree slots would be left after it: a writer keeps room for the
    // events that must follow (a gesture's end).
    bool Push(const EditEvent& event, std::size_t keepFree = 0) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t used =
            (tail + kCapacity - head_.load(std::memory_order_acquire)) % kCapacity;
        if (used + 1 + keepFree > kCapacity - 1)
            return false;
        const std::size_t next = (tail + 1) % kCapacity;
        events_[tail] = event;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(EditEvent& event) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        event = events_[head];
        head_.store((head + 1) % kCapacity, std::memory_order_release);
        return true;
    }

    // The reader's look at the oldest event, left in the ring.
    bool Peek(EditEvent& event) const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        event = events_[head];
        return true;
    }

private:
    std::array<EditEvent, kCapacity> events_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// The editor's last value of each parameter that the ring's reader has not taken yet: what the
// plug-in is about to play, for the main thread to show and save while the host runs neither
// process nor flush (a host may leave request_flush unanswered while its transport is stopped).
class UnsentEdits {
public:
    static constexpr std::size_t kParameters = 32;

    // [main thread] A value went into the ring.
    void Pushed(int index, std::int32_t value) {
        if (const auto i = Slot(index)) {
            values_[*i] = value;
            ++pushed_[*i];
        }
    }
    // [the ring's reader] A value was taken from the ring and stored.
    void Taken(int index) {
        if (const auto i = Slot(index))
            taken_[*i].fetch_add(1, std::memory_order_release);
    }
    // [main thread]
    std::optional<std::int32_t> Unsent(int index) const {
        const auto i = Slot(index);
        if (!i || taken_[*i].load(std::memory_order_acquire) == pushed_[*i])
            return std::nullopt;
        return values_[*i];
    }

private:
    static std::optional<std::size_t> Slot(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= kParameters)
            return std::nullopt;
        return static_cast<std::size_t>(index);
    }

    std::array<std::int32_t, kParameters> values_{};
    std::array<std::uint32_t, kParameters> pushed_{};
    std::array<std::atomic<std::uint32_t>, kParameters> taken_{};
};

} // namespace varnel::clap
