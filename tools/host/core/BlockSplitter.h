#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace varnel::host {

// Splits a host's block into the chunks the module is given: none longer than the block size
// announced to it, and a new chunk at every change point (a sample offset where the host
// changes a parameter), so that a change takes effect exactly there. Allocates nothing.
class BlockSplitter {
public:
    explicit BlockSplitter(std::uint32_t maxChunk)
        : maxChunk_(std::max<std::uint32_t>(1, maxChunk)) {}

    std::uint32_t MaxChunk() const { return maxChunk_; }

    // Calls chunk(offset, frames) for consecutive chunks covering 0..frames. The change points
    // are offsets in ascending order; 0, repeats and offsets at or beyond the block's end start
    // no chunk of their own.
    template <typename Chunk>
    void Split(std::uint32_t frames, std::span<const std::uint32_t> changePoints,
               Chunk&& chunk) const {
        std::uint32_t offset = 0;
        auto next = changePoints.begin();
        while (offset < frames) {
            while (next != changePoints.end() && *next <= offset)
                ++next;
            const std::uint32_t boundary =
                next != changePoints.end() ? std::min(*next, frames) : frames;
            const std::uint32_t length = std::min(maxChunk_, boundary - offset);
            chunk(offset, length);
            offset += length;
        }
    }

    template <typename Chunk> void Split(std::uint32_t frames, Chunk&& chunk) const {
        Split(frames, {}, std::forward<Chunk>(chunk));
    }

private:
    std::uint32_t maxChunk_;
};

} // namespace varnel::host
