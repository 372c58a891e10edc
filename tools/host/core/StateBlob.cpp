/*
 * Moves a plug-in's state between the module and byte buffers, and packs it for storage. A bare
 * state has exactly kStateSize bytes and a first word of 0; a wrapped one carries a header in
 * front, which UnwrapState checks and removes. Unwrapping does not judge the payload, which
 * RestoreState does before the module sees it. Words are stored low byte first, whatever the
 * machine's own order.
 */
#include "StateBlob.h"

#include "HostStream.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"

#include <algorithm>
#include <array>

namespace varnel::host {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'V', 'Q', 'S', 'T'};
constexpr std::int32_t kWrapVersion = 1;
constexpr std::size_t kHeaderWords = 3; // magic, version, size

} // namespace

// The caller must ensure that the word lies inside the span, as nothing is checked here.
std::int32_t StateWord(std::span<const std::uint8_t> state, std::size_t word) {
    const std::size_t at = kStateWordSize * word;
    // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would reach
    // the sign bit of an int.
    return static_cast<std::int32_t>(state[at] | state[at + 1] << 8 | state[at + 2] << 16 |
                                     static_cast<std::uint32_t>(state[at + 3]) << 24);
}

void SetStateWord(std::span<std::uint8_t> state, std::size_t word, std::int32_t value) {
    const std::size_t at = kStateWordSize * word;
    for (std::size_t i = 0; i < kStateWordSize; ++i)
        state[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

StateBytes SaveState(const PluginInstance& plug) {
    MemoryStream stream;
    plug.Save(stream);
    if (stream.Bytes().size() != kStateSize)
        throw HostError("the module saved " + std::to_string(stream.Bytes().size()) +
                        " bytes where its state has " + std::to_string(kStateSize));
    return stream.Bytes();
}

// Hands over the bytes unchecked, unlike RestoreState.
void RestoreStateBytes(const PluginInstance& plug, std::span<const std::uint8_t> bytes) {
    SpanStream stream(bytes);
    plug.Restore(stream);
}

bool IsState(std::span<const std::uint8_t> bytes) {
    // The size comes first, so that StateWord never reads from a shorter span.
    return bytes.size() == kStateSize && StateWord(bytes, 0) == 0;
}

bool RestoreState(const PluginInstance& plug, std::span<const std::uint8_t> state) {
    if (!IsState(state))
        return false;
    RestoreStateBytes(plug, state);
    return true;
}

StateBytes WrapState(std::span<const std::uint8_t> state) {
    StateBytes blob(kHeaderWords * kStateWordSize + state.size());
    std::copy(kMagic.begin(), kMagic.end(), blob.begin());
    SetStateWord(blob, 1, kWrapVersion);
    // The size counts the state alone, without the header.
    SetStateWord(blob, 2, static_cast<std::int32_t>(state.size()));
    std::copy(state.begin(), state.end(), blob.begin() + kHeaderWords * kStateWordSize);
    return blob;
}

std::optional<StateBytes> UnwrapState(std::span<const std::uint8_t> blob) {
    constexpr std::size_t header = kHeaderWords * kStateWordSize;
    if (blob.size() < header || !std::equal(kMagic.begin(), kMagic.end(), blob.begin()))
        return std::nullopt;
    if (StateWord(blob, 1) != kWrapVersion)
        return std::nullopt;
    const std::int32_t size = StateWord(blob, 2);
    // A negative size must be ruled out before the cast, which would make it huge. The subtraction
    // cannot wrap, since the blob is at least a header long. Bytes beyond the stated size are
    // ignored: size 8 with 20 bytes following returns the first 8.
    if (size < 0 || static_cast<std::size_t>(size) > blob.size() - header)
        return std::nullopt;
    const auto begin = blob.begin() + header;
    return StateBytes(begin, begin + size);
}

} // namespace varnel::host
