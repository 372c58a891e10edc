/*
 * Reads audio files into stereo float frames and writes rendered samples out, through libsndfile
 * except for streams, whose WAV bytes are laid out by hand. The reader does its checks, length and
 * text fields in the constructor, so that Read only has to fetch and spread samples. The writer
 * picks its path once, in its constructor: a null file_ afterwards means a stream. On the
 * libsndfile path the bytes come back through the Sink callbacks to the OutputTarget, whose own
 * failure text takes precedence over libsndfile's. Finish comes last, and Write must not follow
 * it: with file_ released, samples would take the stream path.
 */
#include "AudioFile.h"

#include "HostSystem.h"
#include "ModuleLoader.h"
#include "OutputTarget.h"
#include "SoundOpen.h"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string_view>

namespace varnel::host {

namespace {

// The text fields worth carrying from one file to the next.
constexpr int kStringIds[] = {SF_STR_TITLE,       SF_STR_ARTIST,    SF_STR_ALBUM,
                              SF_STR_COMMENT,     SF_STR_DATE,      SF_STR_GENRE,
                              SF_STR_TRACKNUMBER, SF_STR_COPYRIGHT, SF_STR_SOFTWARE};

// What sf_open's failure means, in words a user can act on.
std::string OpenFailure(const std::string& path) {
    // A failed open leaves no handle, so the error is asked for with a null one, which stands for
    // the last failed open. It must be read before another open replaces it.
    switch (sf_error(nullptr)) {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "not an audio file (or one in a format libsndfile does not know)";
    case SF_ERR_MALFORMED_FILE:
        return "a damaged audio file";
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "an audio file in an encoding libsndfile cannot read";
    default:
        break;
    }
    // For the other codes a second open tells the two causes apart: if the file opens, the
    // complaint is libsndfile's, otherwise errno says why the system refused.
    std::ifstream probe(FilePath(path), std::ios::binary);
    return probe ? sf_strerror(nullptr) : std::strerror(errno);
}

// Writers that cannot go back to fill in the length leave 0xFFFFFFFF or 0x7FFFF000 bytes; any
// length from there up means "unknown".
constexpr std::int64_t kOpenLengthBytes = 0x7FFFF000;

// Bytes per sample of an uncompressed encoding; 0 for the others.
std::int64_t SampleBytes(int format) {
    // The mask leaves only the encoding, without container and byte order bits. Compressed
    // encodings give 0, which the caller takes as "no fixed frame size".
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Bytes 2C 01 00 00 give 300. The top byte is cast first because, as a promoted int, a value from
// 0x80 up would be shifted into the sign bit.
std::uint32_t Little32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The same for AIFF's byte order: 00 00 01 2C gives 300.
std::uint32_t Big32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The frames a WAV's data chunk or an AIFF's COMM chunk declares; nullopt when the file is
// neither, or leaves its length open.
std::optional<std::int64_t> HeaderFrames(const std::string& path) {
    std::ifstream file(FilePath(path), std::ios::binary);
    unsigned char head[12] = {};
    if (!file.read(reinterpret_cast<char*>(head), sizeof head))
        return std::nullopt;
    // Bytes 4 to 7, between the two tags, hold the overall size and are not used.
    const bool wav = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 ||
                                                            std::memcmp(head + 8, "AIFC", 4) == 0);
    if (!wav && !aiff)
        return std::nullopt;
    std::uint32_t blockAlign = 0;
    // Bounds the walk: a file with a long run of other chunks ends in nullopt instead of being
    // followed to its end.
    constexpr int kMaxChunks = 64;
    for (int i = 0; i < kMaxChunks; ++i) {
        unsigned char chunk[8] = {};
        if (!file.read(reinterpret_cast<char*>(chunk), sizeof chunk))
            return std::nullopt;
        const std::uint32_t size = wav ? Little32(chunk + 4) : Big32(chunk + 4);
        // The next chunk is sought from here, so it does not matter how much of this one is read
        // below.
        const std::streamoff start = file.tellg();
        if (wav && std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[14] = {};
            file.read(reinterpret_cast<char*>(fmt), sizeof fmt);
            // Bytes 12 and 13 are the block align, the bytes of one frame over all channels: 4 for
            // 16-bit stereo.
            blockAlign = static_cast<std::uint32_t>(fmt[12] | fmt[13] << 8);
        } else if (wav && std::memcmp(chunk, "data", 4) == 0) {
            // The size can only be turned into frames once a fmt chunk has been seen. A size of 0
            // counts as left open too, like the huge placeholders.
            if (blockAlign == 0 || size == 0 || size >= kOpenLengthBytes)
                return std::nullopt;
            // For 16-bit stereo, 176400 bytes / 4 = 44100 frames.
            return size / blockAlign;
        } else if (aiff && std::memcmp(chunk, "COMM", 4) == 0) {
            unsigned char comm[6] = {};
            if (!file.read(reinterpret_cast<char*>(comm), sizeof comm))
                return std::nullopt;
            // COMM starts with a two-byte channel count, followed by the frame count itself, so
            // nothing has to be divided.
            return Big32(comm + 2);
        }
        // Chunks are padded to an even size.
        file.seekg(start + static_cast<std::streamoff>(size + (size & 1)));
    }
    return std::nullopt;
}

// Appends the low count bytes of value, lowest first, whatever the host's byte order: 300 in two
// bytes becomes 2C 01. Higher bytes are dropped.
void PutLittle(std::vector<unsigned char>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The text fields as a WAV's LIST/INFO chunk, which libsndfile and most players read; empty
// when there are none.
std::vector<unsigned char> InfoChunk(const Metadata& metadata) {
    struct InfoId {
        int id;
        const char* tag;
    };
    // An id without a tag here, such as the track number, is left out of a stream's header.
    constexpr InfoId kInfoIds[] = {{SF_STR_TITLE, "INAM"},     {SF_STR_ARTIST, "IART"},
                                   {SF_STR_ALBUM, "IPRD"},     {SF_STR_COMMENT, "ICMT"},
                                   {SF_STR_DATE, "ICRD"},      {SF_STR_GENRE, "IGNR"},
                                   {SF_STR_COPYRIGHT, "ICOP"}, {SF_STR_SOFTWARE, "ISFT"}};
    std::vector<unsigned char> fields;
    for (const auto& [id, text] : metadata) {
        for (const InfoId& info : kInfoIds) {
            if (info.id != id)
                continue;
            // The size counts the closing zero but not the padding: "Demo" is stored with size 5
            // and takes six bytes.
            const auto size = static_cast<std::uint32_t>(text.size() + 1);
            fields.insert(fields.end(), info.tag, info.tag + 4);
            PutLittle(fields, size, 4);
            fields.insert(fields.end(), text.begin(), text.end());
            fields.push_back(0);
            if (size & 1)
                fields.push_back(0); // chunks are padded to an even size
        }
    }
    if (fields.empty())
        return fields;
    std::vector<unsigned char> chunk = {'L', 'I', 'S', 'T'};
    // The 4 is for "INFO", which belongs to the chunk's contents. A lone title "Demo" takes 4 + 4
    // + 6 = 14 bytes, so the size is 18. Each field is padded to an even length, so the whole
    // needs no padding of its own.
    PutLittle(chunk, static_cast<std::uint32_t>(fields.size() + 4), 4);
    chunk.insert(chunk.end(), {'I', 'N', 'F', 'O'});
    chunk.insert(chunk.end(), fields.begin(), fields.end());
    return chunk;
}

} // namespace

// The result of closing is dropped here. A writer that has to know it goes through Finish, which
// closes the handle itself.
void SoundFileCloser::operator()(sf_private_tag* file) const {
    sf_close(file);
}

// Missing files and folders are sorted out before libsndfile sees the path, so that they get
// messages of their own. An exception from here on still closes the file, as file_ is already a
// constructed member.
SoundFileReader::SoundFileReader(const std::string& path) : path_(path) {
    const bool standardInput = path == kStandardInput;
    const FileStatus status = standardInput ? StatusOfStandardInput() : StatusOf(path);
    if (status.type == FileType::Missing)
        throw HostError("cannot read " + path + ": no such file");
    if (!status.error.empty())
        throw HostError("cannot read " + path + ": " + status.error);
    if (status.type == FileType::Folder)
        throw HostError("cannot read " + path + ": is a folder");
    // libsndfile expects the format field to be zero when it opens a file for reading, so the
    // struct must be cleared.
    SF_INFO info{};
    file_.reset(standardInput ? OpenSoundStandardInput(SFM_READ, &info)
                              : OpenSound(path, SFM_READ, &info));
    if (!file_)
        throw HostError("cannot read " + path + ": " + OpenFailure(path));
    // Read has just a left and a right to fill, so more channels are refused here.
    if (info.channels < 1 || info.channels > kMaxChannels)
        throw HostError(path + " has " + std::to_string(info.channels) +
                        " channels; only mono and stereo files can be rendered");
    if (info.samplerate <= 0)
        throw HostError(path + " has no valid sample rate");
    sampleRate_ = info.samplerate;
    format_ = info.format;
    channels_ = info.channels;
    length_ = info.frames > 0 ? info.frames : 0;
    // From a file libsndfile counts only the frames that are there, so the header is read
    // here; from a pipe it reports what the header says, which may be a writer's "unknown".
    const bool regular = status.type == FileType::Regular && !standardInput;
    declared_ = regular ? HeaderFrames(path) : std::optional<std::int64_t>(length_);
    const std::int64_t frameBytes = SampleBytes(info.format) * info.channels;
    // For 16-bit stereo a frame is 4 bytes, so 536869888 frames or more mean "unknown", and the
    // length becomes 0 as FrameSource asks. A frameBytes of 0 (compressed) has to be ruled out
    // before the division.
    if (!regular && frameBytes > 0 && length_ >= kOpenLengthBytes / frameBytes) {
        declared_.reset();
        length_ = 0;
    }
    // For a regular file the header's count is kept only if it promises more than is there: 1000
    // declared and 800 found keeps 1000, while 1000 and 1000 keeps nothing. A value here thus
    // marks a file cut short.
    if (declared_ && *declared_ <= length_ && regular)
        declared_.reset();
    for (int id : kStringIds) {
        if (const char* text = sf_get_string(file_.get(), id); text && *text)
            metadata_.emplace_back(id, text);
    }
}

// count is in frames, while the scratch buffer needs count times channels_ samples. Coming to the
// end of the file is no error: the result is then smaller, down to 0.
std::int32_t SoundFileReader::Read(VarnelStereoFrame* frames, std::int32_t count) {
    if (count <= 0)
        return 0;
    interleaved_.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(channels_));
    const sf_count_t got = sf_readf_float(file_.get(), interleaved_.data(), count);
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR)
        throw HostError("cannot read " + path_ + ": " + sf_strerror(file_.get()));
    const auto n = static_cast<std::int32_t>(got);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(channels_);
        frames[i].left = interleaved_[at];
        // The offset is 0 for mono, which repeats the left sample, and 1 for stereo.
        frames[i].right = interleaved_[at + static_cast<std::size_t>(channels_ - 1)];
    }
    return n;
}

namespace {

// The furthest byte written so far, not the current position, which moves back when libsndfile
// rewrites the header.
sf_count_t SinkLength(void* user) {
    return static_cast<AudioWriter::Sink*>(user)->length;
}

// Turns the three origins into an absolute position, the form the target is given: with 1000 bytes
// written, -4 from the end is 996. A position before the start gives -1 and leaves the target
// alone.
sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
    auto& sink = *static_cast<AudioWriter::Sink*>(user);
    const sf_count_t from = whence == SEEK_SET   ? 0
                            : whence == SEEK_END ? sink.length
                                                 : sink.target.Position();
    if (from + offset < 0 || !sink.target.Seek(from + offset))
        return -1;
    return from + offset;
}

sf_count_t SinkRead(void*, sf_count_t, void*) {
    return 0; // written only
}

// Takes the block whole or reports 0 bytes, which libsndfile sees as a failed write. The reason
// stays in the target, where Fail and Finish look for it.
sf_count_t SinkWrite(const void* data, sf_count_t count, void* user) {
    auto& sink = *static_cast<AudioWriter::Sink*>(user);
    if (count <= 0 || !sink.target.TryWrite(data, static_cast<std::size_t>(count)))
        return 0;
    // Rewriting a header at the start must not shrink the length, hence the larger of the two.
    sink.length = std::max(sink.length, sink.target.Position());
    return count;
}

sf_count_t SinkTell(void* user) {
    return static_cast<AudioWriter::Sink*>(user)->target.Position();
}

// The highest rate libvorbis encodes.
constexpr std::int32_t kMaxVorbisRate = 192000;

} // namespace

// The target and its sink are held by reference, so the target has to outlive the writer.
AudioWriter::AudioWriter(OutputTarget& target, AudioFormat format, int channels,
                         std::int32_t sampleRate, const Metadata& metadata, Dither dither)
    : target_(target), sink_{target}, format_(format), channels_(channels),
      encoder_(format, dither) {
    // Tested ahead of the general format check, so that the message can name the limit.
    if (format.container == Container::Ogg && sampleRate > kMaxVorbisRate)
        throw HostError("cannot write " + target.Name() + ": Ogg Vorbis takes sample rates up to " +
                        std::to_string(kMaxVorbisRate) + " Hz, not " + std::to_string(sampleRate) +
                        "; choose another format");
    // Returning here leaves file_ null, by which Write and Finish know a stream.
    if (target.IsStream()) {
        WriteStreamHeader(sampleRate, metadata);
        return;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format.SndfileCode();
    if (!sf_format_check(&info))
        throw HostError("cannot write " + target.Name() + ": " + format.Describe() +
                        " cannot hold " + std::to_string(channels) + " channels at " +
                        std::to_string(sampleRate) + " Hz");
    SF_VIRTUAL_IO io{SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
    // libsndfile keeps the address of sink_ for its later callbacks, so sink_ must stay where it
    // is while the file is open. The class cannot be copied, which keeps that true.
    file_.reset(sf_open_virtual(&io, SFM_WRITE, &info, &sink_));
    if (!file_) {
        // The open may have failed because the target did, and then the target's reason explains
        // more than the format would.
        if (!target.Failed().empty())
            throw HostError(target.Failed());
        throw HostError("cannot write " + target.Name() + ": libsndfile cannot make " +
                        format.Describe() + " with " + std::to_string(channels) + " channels at " +
                        std::to_string(sampleRate) + " Hz");
    }
    // The PEAK chunk holds the time it was written, which would make every file different.
    sf_command(file_.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    for (const auto& [id, text] : metadata)
        sf_set_string(file_.get(), id, text.c_str());
}

// libsndfile only learns that a write came up short, so the target is asked first. Meant for the
// libsndfile path, as it reads the error from file_.
void AudioWriter::Fail() const {
    if (!target_.Failed().empty())
        throw HostError(target_.Failed());
    throw HostError("cannot write " + target_.Name() + ": libsndfile failed (" +
                    sf_strerror(file_.get()) + ")");
}

// Members are destroyed in reverse order, file_ before sink_, so a close that still completes the
// header finds its sink. Failures at that point are not reported, which is why Finish exists.
AudioWriter::~AudioWriter() = default;

// Lays out RIFF, fmt, the optional text fields and the start of data, in that order. The text has
// to precede data: with an open length, whatever follows counts as samples. Write then appends the
// samples directly.
void AudioWriter::WriteStreamHeader(std::int32_t sampleRate, const Metadata& metadata) {
    // The sizes are unknown until the end, which a stream never comes back to: all ones, as
    // readers take it for "until the stream ends".
    constexpr std::uint32_t kOpenLength = 0xFFFFFFFFu;
    const bool isFloat = format_.encoding == Encoding::Float;
    const auto bytesPerSample = static_cast<std::uint32_t>(format_.Bits() / 8);
    const auto blockAlign = bytesPerSample * static_cast<std::uint32_t>(channels_);
    std::vector<unsigned char> header;
    header.reserve(64);
    auto put = [&](std::string_view tag) {
        for (const char c : tag)
            header.push_back(static_cast<unsigned char>(c));
    };
    put("RIFF");
    PutLittle(header, kOpenLength, 4);
    put("WAVE");
    put("fmt ");
    // The float form is two bytes longer, for the extension size written as 0 below. The two have
    // to agree, or readers look for the next chunk in the wrong place.
    PutLittle(header, isFloat ? 18 : 16, 4);
    PutLittle(header, isFloat ? 3 : 1, 2); // IEEE float or integer PCM
    PutLittle(header, static_cast<std::uint32_t>(channels_), 2);
    PutLittle(header, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second: 48000 Hz in 24-bit stereo is 48000 * 6 = 288000.
    PutLittle(header, static_cast<std::uint32_t>(sampleRate) * blockAlign, 4);
    PutLittle(header, blockAlign, 2);
    PutLittle(header, static_cast<std::uint32_t>(format_.Bits()), 2);
    if (isFloat)
        PutLittle(header, 0, 2);
    const std::vector<unsigned char> tags = InfoChunk(metadata);
    header.insert(header.end(), tags.begin(), tags.end());
    put("data");
    PutLittle(header, kOpenLength, 4);
    target_.WriteAll(header.data(), header.size());
}

// samples holds frames times channels_ interleaved values. Either way they pass through encoder_,
// by Measure or by Encode, so that Samples() covers what was written.
void AudioWriter::Write(const float* samples, std::size_t frames) {
    const std::size_t count = frames * static_cast<std::size_t>(channels_);
    if (count == 0)
        return;
    const auto sfFrames = static_cast<sf_count_t>(frames);
    // Float encodings and Ogg: the samples go on unchanged and are only measured.
    if (!format_.IsInteger()) {
        encoder_.Measure(samples, count);
        if (file_) {
            if (sf_writef_float(file_.get(), samples, sfFrames) != sfFrames)
                Fail();
            return;
        }
        bytes_.clear();
        // Takes the float's bits as they are, lowest byte first: 1.0 becomes 00 00 80 3F.
        for (std::size_t i = 0; i < count; ++i)
            PutLittle(bytes_, std::bit_cast<std::uint32_t>(samples[i]), 4);
        target_.WriteAll(bytes_.data(), bytes_.size());
        return;
    }
    encoded_.resize(count);
    encoder_.Encode(samples, encoded_.data(), count);
    if (file_) {
        // Both outputs read the encoded values as full-scale 32-bit integers with the sample in
        // the upper bits, as sf_writef_int expects.
        if (sf_writef_int(file_.get(), encoded_.data(), sfFrames) != sfFrames)
            Fail();
        return;
    }
    const int bytesPerSample = format_.Bits() / 8;
    bytes_.clear();
    // Brings the upper bits down to the bytes that are stored: for 24 bits the shift is 8, so
    // 0x12345600 becomes 0x123456 and is written as 56 34 12.
    for (std::int32_t value : encoded_)
        PutLittle(bytes_, static_cast<std::uint32_t>(value) >> (32 - 8 * bytesPerSample),
                  bytesPerSample);
    target_.WriteAll(bytes_.data(), bytes_.size());
}

// Does nothing for a stream, whose header is already final, or on a second call. The handle is
// released before closing, so the destructor cannot close it again even when this throws.
void AudioWriter::Finish() {
    if (!file_)
        return;
    // Completing the header writes too, and libsndfile does not always say when that failed.
    const bool closed = sf_close(file_.release()) == 0;
    if (!target_.Failed().empty())
        throw HostError(target_.Failed());
    if (!closed)
        throw HostError("cannot write " + target_.Name() + ": the file could not be completed");
}

} // namespace varnel::host
