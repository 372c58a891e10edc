#pragma once

#include "platform/Messages.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace varnel::platform {

// A bounded multi-producer queue of messages (D. Vyukov's sequence-numbered ring). Push never
// allocates and never takes a lock, so it is safe on the audio thread; a producer only retries
// its compare-and-swap when another producer won the same cell. Pop is for the one owning
// thread.
class MessageRing {
public:
    static constexpr std::size_t Capacity = 16384; // a power of two

    MessageRing() {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    MessageRing(const MessageRing&) = delete;
    MessageRing& operator=(const MessageRing&) = delete;

    bool Push(const Message& msg) {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & Mask];
            const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
            if (diff == 0) {
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                    break;
            } else if (diff < 0) {
                return false; // full
            } else {
                pos = tail_.load(std::memory_order_relaxed);
            }
        }
        Cell& cell = cells_[pos & Mask];
        cell.message = msg;
        // Sequentially consistent, so that the owner's check before it sleeps cannot miss this
        // message while this producer misses its sleeping flag.
        cell.sequence.store(pos + 1, std::memory_order_seq_cst);
        return true;
    }

    // Owner thread only.
    bool HasMessage() const {
        return cells_[head_ & Mask].sequence.load(std::memory_order_seq_cst) == head_ + 1;
    }

    bool Pop(Message& msg) {
        Cell& cell = cells_[head_ & Mask];
        const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
        if (seq != head_ + 1)
            return false;
        msg = cell.message;
        cell.sequence.store(head_ + Capacity, std::memory_order_release);
        ++head_;
        return true;
    }

private:
    static constexpr std::size_t Mask = Capacity - 1;
    static_assert((Capacity & Mask) == 0);

    struct Cell {
        std::atomic<std::size_t> sequence{0};
        Message message;
    };

    std::array<Cell, Capacity> cells_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::size_t head_ = 0; // owner thread only
};

} // namespace varnel::platform
