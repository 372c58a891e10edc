#pragma once

#include "ParameterSettings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace varnel::host {

struct RenderOptions {
    static constexpr std::int32_t kMaxBlockSize = 65536;
    // Longer renders than this many seconds of audio show a progress line.
    static constexpr double kProgressSeconds = 10.0;

    std::string input; // empty: the built-in demo signal
    std::string output;
    std::vector<std::string> settings; // NAME=VALUE, applied after the state file
    ValueScale scale = ValueScale::Raw;
    std::string stateFile; // empty: none
    std::int32_t blockSize = 512;
    std::string modulePath;
};

// Renders the input (or the demo signal) through the module as a host would and writes the
// result: stereo, at the input's rate, in the input's file format (float WAV for the demo).
// The output appears only when it is complete. Warnings and the progress line go to messages;
// every failure throws HostError. Returns the number of frames written.
std::int64_t RenderFile(const RenderOptions& options, std::ostream& messages);

} // namespace varnel::host
