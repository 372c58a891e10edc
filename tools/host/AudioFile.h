#pragma once

#include "varnel/plugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace varnel::host {

// Where the frames of a render come from: an audio file or a signal made in memory.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual std::int32_t SampleRate() const = 0;
    // Frames in all, or 0 when the source cannot tell.
    virtual std::int64_t Length() const = 0;
    // Fills up to count frames and returns how many it filled; 0 at the end.
    virtual std::int32_t Read(VarnelStereoFrame* frames, std::int32_t count) = 0;
};

struct SoundFileCloser {
    void operator()(sf_private_tag* file) const;
};
using SoundFileHandle = std::unique_ptr<sf_private_tag, SoundFileCloser>;

// A WAV, FLAC or other file that libsndfile reads, as stereo frames of floats in -1..1. A mono
// file feeds the same samples to both channels.
class SoundFileReader final : public FrameSource {
public:
    static constexpr int kMaxChannels = 2;

    // Throws HostError when the file is missing, not a sound file libsndfile knows, or has more
    // than two channels.
    explicit SoundFileReader(const std::string& path);

    std::int32_t SampleRate() const override { return sampleRate_; }
    std::int64_t Length() const override { return length_; }
    std::int32_t Read(VarnelStereoFrame* frames, std::int32_t count) override;

    // libsndfile's format code: container and sample encoding.
    int Format() const { return format_; }
    int Channels() const { return channels_; }

private:
    std::string path_;
    SoundFileHandle file_;
    std::int32_t sampleRate_ = 0;
    std::int64_t length_ = 0;
    int format_ = 0;
    int channels_ = 0;
    std::vector<float> interleaved_;
};

// Writes stereo frames to a new sound file of the given libsndfile format.
class SoundFileWriter {
public:
    // Throws HostError when the file cannot be created or the format cannot hold stereo at
    // that rate.
    SoundFileWriter(const std::string& path, int format, std::int32_t sampleRate);

    // Both throw HostError when the file did not take everything.
    void Write(const VarnelStereoFrame* frames, std::int32_t count);
    void Close();

private:
    std::string path_;
    SoundFileHandle file_;
    std::vector<float> interleaved_;
};

} // namespace varnel::host
