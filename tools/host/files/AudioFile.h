#pragma once

#include "AudioFormat.h"
#include "SampleEncoder.h"
#include "varnel/plugin.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sf_private_tag;

namespace varnel::host {

class OutputTarget;

// Where the frames of a render come from: an audio file or a signal made in memory.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual std::int32_t SampleRate() const = 0;
    virtual int Channels() const = 0;
    // Frames in all, or 0 when the source cannot tell.
    virtual std::int64_t Length() const = 0;
    // Fills up to count frames and returns how many it filled; fewer only at the end.
    virtual std::int32_t Read(VarnelStereoFrame* frames, std::int32_t count) = 0;
};

struct SoundFileCloser {
    void operator()(sf_private_tag* file) const;
};
using SoundFileHandle = std::unique_ptr<sf_private_tag, SoundFileCloser>;

// Text fields of a file (title, artist, ...) by libsndfile's string id.
using Metadata = std::vector<std::pair<int, std::string>>;

// A WAV, FLAC or other file that libsndfile reads, as stereo frames of floats in -1..1. A mono
// file feeds the same samples to both channels.
class SoundFileReader final : public FrameSource {
public:
    static constexpr int kMaxChannels = 2;
    static constexpr const char* kStandardInput = "-";

    // "-" reads standard input. Throws HostError, in words of our own, when the file is
    // missing, a folder, not an audio file libsndfile knows, or has more than two channels.
    explicit SoundFileReader(const std::string& path);

    std::int32_t SampleRate() const override { return sampleRate_; }
    int Channels() const override { return channels_; }
    std::int64_t Length() const override { return length_; }
    std::int32_t Read(VarnelStereoFrame* frames, std::int32_t count) override;

    AudioFormat Format() const { return NearestFormat(format_); }
    const Metadata& Tags() const { return metadata_; }
    // The frames the file's header promises, where it says so; libsndfile counts only those
    // that are there.
    std::optional<std::int64_t> DeclaredLength() const { return declared_; }

private:
    std::string path_;
    SoundFileHandle file_;
    std::int32_t sampleRate_ = 0;
    std::int64_t length_ = 0;
    std::optional<std::int64_t> declared_;
    int format_ = 0;
    int channels_ = 0;
    Metadata metadata_;
    std::vector<float> interleaved_;
};

// Writes interleaved float samples to an output target in a format: a file (or a seekable
// standard output) through libsndfile, a stream as WAV with its length left open (as it is not
// known until the end). Integer encodings are quantized here, so that the peak, the clipped and
// the non-finite samples can be reported. The same samples give the same bytes: no time stamp
// is written.
class AudioWriter {
public:
    // Throws HostError when the output cannot take the format.
    AudioWriter(OutputTarget& target, AudioFormat format, int channels, std::int32_t sampleRate,
                const Metadata& metadata, Dither dither);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Both throw HostError when the output did not take everything.
    void Write(const float* samples, std::size_t frames);
    void Finish();

    const SampleEncoder& Samples() const { return encoder_; }

    // libsndfile's view of the target; public for its callbacks.
    struct Sink {
        OutputTarget& target;
        std::int64_t length = 0;
    };

private:
    void WriteStreamHeader(std::int32_t sampleRate, const Metadata& metadata);
    [[noreturn]] void Fail() const;

    OutputTarget& target_;
    Sink sink_;
    AudioFormat format_;
    int channels_ = 2;
    SoundFileHandle file_; // null when streaming
    SampleEncoder encoder_;
    std::vector<std::int32_t> encoded_;
    std::vector<unsigned char> bytes_;
};

} // namespace varnel::host
