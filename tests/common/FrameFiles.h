#pragma once
// Stereo frames to and from the files that `quillon render` and the command-line hosts read and
// write, for the adapters' tests (which link the host's audio-file library).

#include "AudioFile.h"
#include "OutputTarget.h"
#include "varnel/plugin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::test {

inline void WriteFloatWav(const std::string& path, const std::vector<VarnelStereoFrame>& frames,
                          int sampleRate) {
    std::vector<float> samples;
    for (const VarnelStereoFrame& frame : frames)
        samples.insert(samples.end(), {frame.left, frame.right});
    host::OutputTarget target(path, host::Clobber::Allow);
    host::AudioWriter writer(target, {host::Container::Wav, host::Encoding::Float}, 2, sampleRate,
                             {}, host::Dither::Off);
    writer.Write(samples.data(), frames.size());
    writer.Finish();
    target.Commit();
}

inline std::vector<VarnelStereoFrame> ReadFrames(const std::string& path) {
    host::SoundFileReader reader(path);
    std::vector<VarnelStereoFrame> frames(static_cast<std::size_t>(reader.Length()));
    const std::int32_t n = reader.Read(frames.data(), static_cast<std::int32_t>(frames.size()));
    frames.resize(static_cast<std::size_t>(n));
    return frames;
}

} // namespace varnel::test
