#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel::host {

enum class Container { Wav, Flac, Aiff, Ogg };
// How samples are stored. Ogg holds Vorbis, which has no such choice.
enum class Encoding { Pcm16, Pcm24, Pcm32, Float };

struct AudioFormat {
    Container container = Container::Wav;
    Encoding encoding = Encoding::Float;

    bool IsInteger() const { return container != Container::Ogg && encoding != Encoding::Float; }
    int Bits() const; // of an integer encoding
    // libsndfile's format code.
    int SndfileCode() const;
    std::string Describe() const; // "WAV, 24 bits"
};

// The container and encoding nearest to a format libsndfile reads: containers other than the
// four become WAV, 8-bit and compressed encodings 16 bits, double precision float.
AudioFormat NearestFormat(int sndfileCode);

struct OutputFormatChoice {
    std::string path;                 // the output; its extension names the container
    bool stream = false;              // a stream can only be WAV
    std::string format;               // --format, empty when not given
    std::string bits;                 // --bits, empty when not given
    std::optional<AudioFormat> input; // the input's, kept where nothing says otherwise
};

// The container comes from --format, else the output's extension, else the input's (WAV for
// the demo signal or a stream); the encoding from --bits, else the input's as far as the
// container holds it (float for the demo signal). Throws UsageError for an unknown format,
// extension or bit depth, or bits the container cannot hold; HostError for a stream that
// cannot be WAV.
AudioFormat ChooseOutputFormat(const OutputFormatChoice& choice);

} // namespace varnel::host
