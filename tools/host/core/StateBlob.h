#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnel::host {

class PluginInstance;

// The module's state: a format word (0), then each parameter's raw value as a little-endian
// int32, in index order.
inline constexpr std::size_t kStateSize = 52;
inline constexpr std::size_t kStateWordSize = 4;

using StateBytes = std::vector<std::uint8_t>;

// Word 0 is the format word, word 1 + n parameter n's value.
constexpr std::size_t ParameterWord(int index) {
    return 1 + static_cast<std::size_t>(index);
}
// The word at that position; the bytes must hold it.
std::int32_t StateWord(std::span<const std::uint8_t> state, std::size_t word);
void SetStateWord(std::span<std::uint8_t> state, std::size_t word, std::int32_t value);

// What the module saves. Throws HostError when that is not a state.
StateBytes SaveState(const PluginInstance& plug);
// Hands the bytes to the module whatever they hold; it reads what is there and keeps the rest.
void RestoreStateBytes(const PluginInstance& plug, std::span<const std::uint8_t> bytes);
// Whether the bytes are a state of this module: its size and format word 0.
bool IsState(std::span<const std::uint8_t> bytes);
// Restores a state; anything else is refused (false) and the instance left as it was. Allocates
// nothing.
bool RestoreState(const PluginInstance& plug, std::span<const std::uint8_t> state);

// For the standards whose state is an opaque stream, which other software may hand back: the
// state behind a header of ours, "VQST", a version and the state's size (little-endian 32-bit
// words).
StateBytes WrapState(std::span<const std::uint8_t> state);
// The state inside a wrapped blob; none when the blob is not ours, of a later version, or cut
// short. Bytes after the state are ignored.
std::optional<StateBytes> UnwrapState(std::span<const std::uint8_t> blob);

} // namespace varnel::host
