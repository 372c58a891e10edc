#pragma once

#include "OutputTarget.h"
#include "ParameterSettings.h"
#include "SampleEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::host {

class Reporter;

struct RenderOptions {
    static constexpr std::int32_t kMaxBlockSize = 65536;

    std::string input;           // empty: the built-in demo signal
    std::string output;          // "-": standard output
    ParameterOptions parameters; // applied after the state file
    std::string stateFile;       // empty: none
    std::int32_t blockSize = 512;
    std::string format; // empty: from the output's name or the input
    std::string bits;   // empty: the input's
    Dither dither = Dither::Off;
    Clobber clobber = Clobber::Allow;
    std::string modulePath;
};

// Renders the input (or the demo signal) through the module as a host would and writes the
// result with the input's rate and channels, in the format chosen as ChooseOutputFormat says.
// Warnings (a short input, an odd state, an output beyond full scale) and the progress line go
// to the reporter; usage mistakes throw UsageError, every other failure HostError. Returns the
// number of frames written.
std::int64_t RenderFile(const RenderOptions& options, Reporter& reporter);

} // namespace varnel::host
