/*
 * Translates between names, libsndfile codes and the container and encoding pair that the readers
 * and writers share. ChooseOutputFormat begins with the input's format, or float WAV without one,
 * and lets the more specific choices replace it. The container is settled before the encoding,
 * because it decides which bit depths are allowed. Whether a stream can carry the result is
 * checked last, when it no longer matters where the container came from.
 */
#include "AudioFormat.h"

#include "HostSystem.h"
#include "ModuleLoader.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace varnel::host {

namespace {

struct ContainerName {
    std::string_view name;
    Container container;
};
// Names are in lower case, as ContainerNamed lowers its argument before comparing. They serve both
// --format and file extensions, so a new entry is accepted in both places.
constexpr std::array<ContainerName, 5> kContainers = {{
    {"wav", Container::Wav},
    {"flac", Container::Flac},
    {"aiff", Container::Aiff},
    {"aif", Container::Aiff},
    {"ogg", Container::Ogg},
}};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values, which a plain char can have for bytes outside
    // ASCII; hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// An unknown name gives nullopt and no error, as the caller treats a bad --format and a stream's
// odd extension differently.
std::optional<Container> ContainerNamed(std::string_view name) {
    const std::string lower = Lower(name);
    for (const ContainerName& c : kContainers) {
        if (c.name == lower)
            return c.container;
    }
    return std::nullopt;
}

std::string ContainerText(Container container) {
    switch (container) {
    case Container::Wav:
        return "WAV";
    case Container::Flac:
        return "FLAC";
    case Container::Aiff:
        return "AIFF";
    case Container::Ogg:
        return "Ogg Vorbis";
    }
    // Reached only by a value outside the enum, as are the returns after the switches in Bits and
    // SndfileCode.
    return "?";
}

// The whole text has to match, apart from case: "Float" is taken, "24bit" is not.
std::optional<Encoding> EncodingNamed(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower == "16")
        return Encoding::Pcm16;
    if (lower == "24")
        return Encoding::Pcm24;
    if (lower == "32")
        return Encoding::Pcm32;
    if (lower == "float")
        return Encoding::Float;
    return std::nullopt;
}

} // namespace

// Float answers 32 as well, since the stream writer takes its bytes per sample from here. The
// container is not looked at, so for Ogg the number means nothing.
int AudioFormat::Bits() const {
    switch (encoding) {
    case Encoding::Pcm16:
        return 16;
    case Encoding::Pcm24:
        return 24;
    case Encoding::Pcm32:
    case Encoding::Float:
        return 32;
    }
    return 32;
}

// The container and the encoding occupy separate bits of the code, so they are joined with OR;
// NearestFormat takes them apart again with the masks.
int AudioFormat::SndfileCode() const {
    int major = SF_FORMAT_WAV;
    switch (container) {
    case Container::Wav:
        major = SF_FORMAT_WAV;
        break;
    case Container::Flac:
        major = SF_FORMAT_FLAC;
        break;
    case Container::Aiff:
        major = SF_FORMAT_AIFF;
        break;
    case Container::Ogg:
        // Vorbis is the only choice here, so the encoding is ignored.
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    switch (encoding) {
    case Encoding::Pcm16:
        return major | SF_FORMAT_PCM_16;
    case Encoding::Pcm24:
        return major | SF_FORMAT_PCM_24;
    case Encoding::Pcm32:
        return major | SF_FORMAT_PCM_32;
    case Encoding::Float:
        return major | SF_FORMAT_FLOAT;
    }
    return major | SF_FORMAT_FLOAT;
}

std::string AudioFormat::Describe() const {
    if (container == Container::Ogg)
        return ContainerText(container);
    return ContainerText(container) + ", " +
           (encoding == Encoding::Float ? std::string("float") : std::to_string(Bits()) + " bits");
}

AudioFormat NearestFormat(int sndfileCode) {
    AudioFormat format;
    switch (sndfileCode & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC:
        format.container = Container::Flac;
        break;
    case SF_FORMAT_AIFF:
        format.container = Container::Aiff;
        break;
    case SF_FORMAT_OGG:
        format.container = Container::Ogg;
        break;
    default:
        format.container = Container::Wav;
        break;
    }
    switch (sndfileCode & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
        format.encoding = Encoding::Pcm24;
        break;
    case SF_FORMAT_PCM_32:
        format.encoding = Encoding::Pcm32;
        break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        format.encoding = Encoding::Float;
        break;
    // Vorbis lands here too, so an Ogg input written to a .wav without --bits comes out in 16
    // bits.
    default:
        format.encoding = Encoding::Pcm16;
        break;
    }
    return format;
}

AudioFormat ChooseOutputFormat(const OutputFormatChoice& choice) {
    AudioFormat format;
    if (choice.input)
        format = *choice.input;
    // Replaces the input's container only as a default: --format or a known extension can still
    // change it, and the last check then refuses what is not WAV.
    if (choice.stream)
        format.container = Container::Wav;

    if (!choice.format.empty()) {
        const auto named = ContainerNamed(choice.format);
        if (!named)
            throw UsageError("unknown format '" + choice.format +
                             "': expected wav, flac, aiff or ogg");
        format.container = *named;
    } else {
        // The extension comes with its dot, which substr(1) takes off: "mix.FLAC" gives ".FLAC",
        // then "FLAC", matched in any case.
        const std::string extension = Utf8Path(FilePath(choice.path).extension());
        // A FIFO or a device is named as anything; only a container's name says what it wants.
        const auto named = extension.empty() ? std::nullopt : ContainerNamed(extension.substr(1));
        if (named) {
            // Holds for a stream as well, so one whose path ends in .flac is refused at the end.
            format.container = *named;
        } else if (!extension.empty() && !choice.stream) {
            // Only a file with an unknown extension gets here; without an extension the container
            // chosen so far stays.
            throw UsageError("cannot tell the format of " + choice.path + " from '" + extension +
                             "': name it .wav, .flac, .aiff or .ogg, or give "
                             "--format");
        }
    }

    if (!choice.bits.empty()) {
        const auto named = EncodingNamed(choice.bits);
        if (!named)
            throw UsageError("bad bits '" + choice.bits + "': expected 16, 24, 32 or float");
        if (format.container == Container::Ogg)
            throw UsageError("--bits does not apply to Ogg Vorbis");
        format.encoding = *named;
        if (format.container == Container::Flac &&
            (format.encoding == Encoding::Pcm32 || format.encoding == Encoding::Float))
            throw UsageError("FLAC holds 16 or 24 bits, not " + choice.bits);
    } else if (format.container == Container::Flac &&
               (format.encoding == Encoding::Pcm32 || format.encoding == Encoding::Float)) {
        // A depth taken over from the input is lowered without an error, while one asked for with
        // --bits is refused above: a float WAV rendered to out.flac becomes 24 bits, but --bits
        // float throws.
        format.encoding = Encoding::Pcm24;
    }

    if (choice.stream && format.container != Container::Wav)
        throw HostError("cannot write " + ContainerText(format.container) + " to " + choice.path +
                        ": a stream (" + StreamOutputs() + ") takes only WAV");
    return format;
}

} // namespace varnel::host
