/*
 * Moves stereo float frames between memory and sound files through libsndfile, and throws
 * HostError naming the path when that fails. The reader checks the header once on opening, and
 * Read relies on those checks to turn mono or stereo samples into frames. The writer interleaves
 * frames again for output. Each object reuses one scratch buffer across calls, so it serves one
 * thread at a time. A writer ends with Close, since plain destruction drops any error from
 * completing the file.
 */
#include "AudioFile.h"

#include "ModuleLoader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>

namespace varnel::host {

void SoundFileCloser::operator()(sf_private_tag* file) const {
    sf_close(file);
}

SoundFileReader::SoundFileReader(const std::string& path) : path_(path) {
    SF_INFO info{};
    file_.reset(sf_open(path.c_str(), SFM_READ, &info));
    if (!file_)
        throw HostError("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > kMaxChannels)
        throw HostError(path + " has " + std::to_string(info.channels) +
                        " channels; only mono and stereo files can be rendered");
    if (info.samplerate <= 0)
        throw HostError(path + " has no valid sample rate");
    sampleRate_ = info.samplerate;
    // A negative count becomes 0, which Length() defines as unknown.
    length_ = info.frames > 0 ? info.frames : 0;
    format_ = info.format;
    channels_ = info.channels;
}

std::int32_t SoundFileReader::Read(VarnelStereoFrame* frames, std::int32_t count) {
    if (count <= 0)
        return 0;
    interleaved_.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(channels_));
    const sf_count_t got = sf_readf_float(file_.get(), interleaved_.data(), count);
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR)
        throw HostError("cannot read " + path_ + ": " + sf_strerror(file_.get()));
    // Fits, since got never exceeds count; it is smaller near the end of the file and 0 at the
    // end.
    const auto n = static_cast<std::int32_t>(got);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(channels_);
        frames[i].left = interleaved_[at];
        // The last channel of the frame: for frame 3, stereo takes samples 6 and 7, while mono
        // takes sample 3 for both sides.
        frames[i].right = interleaved_[at + static_cast<std::size_t>(channels_ - 1)];
    }
    return n;
}

SoundFileWriter::SoundFileWriter(const std::string& path, int format, std::int32_t sampleRate)
    : path_(path) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format;
    // Checked before opening, because SFM_WRITE truncates an existing file.
    if (!sf_format_check(&info))
        throw HostError("cannot write " + path + ": its format cannot hold stereo at " +
                        std::to_string(sampleRate) + " Hz");
    file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file_)
        throw HostError("cannot write " + path + ": " + sf_strerror(nullptr));
    // Without clipping, libsndfile wraps samples beyond full scale round to the other sign in
    // integer formats, and scales by 32767 instead of 32768, so even a transparent render would
    // not give back the samples it read.
    sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void SoundFileWriter::Write(const VarnelStereoFrame* frames, std::int32_t count) {
    if (count <= 0)
        return;
    interleaved_.resize(static_cast<std::size_t>(count) * 2);
    for (std::int32_t i = 0; i < count; ++i) {
        interleaved_[static_cast<std::size_t>(i) * 2] = frames[i].left;
        interleaved_[static_cast<std::size_t>(i) * 2 + 1] = frames[i].right;
    }
    if (sf_writef_float(file_.get(), interleaved_.data(), count) != count)
        throw HostError("cannot write " + path_ + ": " + sf_strerror(file_.get()));
}

void SoundFileWriter::Close() {
    if (!file_)
        return;
    // Released first, so that the deleter cannot close the handle a second time; a repeated Close
    // then finds null and returns.
    if (sf_close(file_.release()) != 0)
        throw HostError("cannot write " + path_ + ": the file could not be completed");
}

} // namespace varnel::host
