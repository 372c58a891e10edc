// quillon render on the demo signal and on files it reads, its settings and its errors.
#include "CommandFixture.h"

#include "DemoSignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace varnel::host {
namespace {

using RenderCommand = CommandTest;

// All dry, with the gain at 127, the value that leaves samples as they are (a gain of g scales by
// g / 127). Tests that expect their input back exactly rely on both settings.
const std::vector<std::string> kTransparent = {"--set", "Dry/Wet=0", "--set", "Gain=127"};

// The first list is taken by value, so a shared one such as kTransparent stays as it is. The
// second list's arguments come last, which matters where a later setting overrides an earlier one
// or a state.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Root mean square of the differences over the samples both lists have, divided by the length of
// the first: {1, 0} against {0, 0} gives about 0.71. Samples without a partner add nothing to the
// sum, so a caller that cares about length has to check it separately. An empty first list gives 0
// instead of a division by zero.
double RmsDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(sum / double(std::max<std::size_t>(1, a.size())));
}

TEST_F(RenderCommand, DemoRendersTheBuiltInSignalAndTheEffectChangesItAudibly) {
    // Transparent settings give the demo signal itself, float for float.
    const CommandResult dry = Run(Concat({"render", "-o", OutPath("dry.wav")}, kTransparent));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const Sound drySound = ReadSound(OutPath("dry.wav"));
    EXPECT_EQ(drySound.sampleRate, 44100);
    EXPECT_EQ(drySound.channels, 2);
    EXPECT_EQ(drySound.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Made anew in the test's own process, so the file is held against the generator itself and
    // not against another render.
    const std::vector<VarnelStereoFrame> demo = DemoSignal::Make();
    ASSERT_EQ(drySound.Frames(), demo.size());
    for (std::size_t i = 0; i < demo.size(); ++i) {
        ASSERT_EQ(drySound.samples[2 * i], demo[i].left) << i;
        ASSERT_EQ(drySound.samples[2 * i + 1], demo[i].right) << i;
    }
    // The comparison goes by magnitude but the element found keeps its sign, hence the fabs below.
    // The bounds ask for a signal that is loud and yet stays under full scale.
    const float peak =
        *std::max_element(drySound.samples.begin(), drySound.samples.end(),
                          [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(peak), 0.5f);
    EXPECT_LT(std::fabs(peak), 1.0f);

    // The README's command: the filter on and the puncher gating every other sixteenth.
    const CommandResult wet = Run({"render", "-o", OutPath("demo.wav"), "--set", "Filter On/Off=1",
                                   "--set", "Filter Resonance=52000", "--set", "Relation=1",
                                   "--set", "Preserve=35525", "--set", "Dry/Wet=112"});
    ASSERT_EQ(wet.exitCode, 0) << wet.err;
    const Sound wetSound = ReadSound(OutPath("demo.wav"));
    ASSERT_EQ(wetSound.Frames(), demo.size());
    // Both files have the demo's length by now, so this measures the effect alone and not a
    // missing tail.
    EXPECT_GT(RmsDifference(wetSound.samples, drySound.samples), 0.05);
    // The second sixteenth of each eighth (11025 frames at 120 beats per minute) is gated.
    auto rms = [&](std::size_t from, std::size_t count) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + count; ++i)
            sum += double(wetSound.samples[2 * i]) * wetSound.samples[2 * i];
        return std::sqrt(sum / double(count));
    };
    // An eighth lasts a quarter of a second, 11025 frames, and its second sixteenth begins near
    // frame 5512. The windows 500 to 4500 and 6000 to 10000 keep clear of that border and of the
    // eighth's ends, so the edges of the gate do not blur the levels. The gated part must stay
    // below a quarter of the open part's level, about 12 dB down. The last window ends at frame
    // 87175, so the demo must be at least that long.
    for (std::size_t eighth = 0; eighth < 8; ++eighth) {
        SCOPED_TRACE(eighth);
        const std::size_t start = eighth * 11025;
        EXPECT_LT(rms(start + 6000, 4000), 0.25 * rms(start + 500, 4000));
    }
}

// The format is libsndfile's container and sample encoding in one number. The name's extension
// should suit it, since the output's name has a say in the container that is written.
struct FileCase {
    const char* name;
    int format;
    int channels;
    int sampleRate;
};

// Every format, rate and channel count comes back as it went in; a mono file stays mono.
TEST_F(RenderCommand, FilesKeepFormatRateAndChannelsAndComeBackExactlyWhenTheEffectIsTransparent) {
    // Float, 16-bit and 24-bit samples, one and two channels, and three rates: between them the
    // cases show a render that falls back to one fixed format, rate or channel count.
    const FileCase cases[] = {
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
        {"in16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 96000},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a multiple of the block size, so that the last block is a short one.
        WriteSound(Path(c.name), TestSignal(c.sampleRate, c.channels, c.format, 3000 + 37));
        // The reference is what the file holds, not the generated signal: writing to 16 or 24 bits
        // has already rounded the samples, and only the rounded ones can come back bit for bit.
        const Sound in = ReadSound(Path(c.name));

        const CommandResult result =
            Run(Concat({"render", Path(c.name), "-o", OutPath(c.name)}, kTransparent));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Sound out = ReadSound(OutPath(c.name));
        EXPECT_EQ(out.format, c.format);
        EXPECT_EQ(out.sampleRate, c.sampleRate);
        ASSERT_EQ(out.channels, c.channels);
        ASSERT_EQ(out.Frames(), in.Frames());
        EXPECT_EQ(out.samples, in.samples);
    }
}

// Lossy inputs are decoded: through a transparent effect the output holds the decoded samples,
// to the 16 bits such an input gives, in the input's container unless the name says otherwise.
TEST_F(RenderCommand, OggVorbisAndOpusInputsAreDecoded) {
    // Opus works at a few fixed rates only, and 48000 is one of them, so the rate can be expected
    // back unchanged.
    const FileCase cases[] = {
        {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100},
        {"in.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 48000},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSound(Path(c.name), TestSignal(c.sampleRate, c.channels, c.format, 9000));
        // A lossy file does not give the written signal back, so the decoded samples serve as the
        // reference.
        const Sound decoded = ReadSound(Path(c.name));
        // The added extension, as in "in.ogg.wav", is what asks for a WAV file in place of the
        // input's container.
        const std::string out = OutPath(std::string(c.name) + ".wav");
        const CommandResult result = Run(Concat({"render", Path(c.name), "-o", out}, kTransparent));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Sound rendered = ReadSound(out);
        EXPECT_EQ(rendered.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(rendered.sampleRate, c.sampleRate);
        ASSERT_EQ(rendered.channels, c.channels);
        ASSERT_EQ(rendered.samples.size(), decoded.samples.size());
        // One step of a 16-bit sample is allowed, because the output holds 16 bits while the
        // decoder gives floats.
        for (std::size_t i = 0; i < decoded.samples.size(); ++i)
            ASSERT_NEAR(rendered.samples[i], decoded.samples[i], 1.0 / 32768) << i;

        // Without an extension: the input's container.
        const std::string kept = OutPath("kept" + std::to_string(&c - cases));
        ASSERT_EQ(Run(Concat({"render", Path(c.name), "-o", kept}, kTransparent)).exitCode, 0);
        // Expected for both inputs: the Opus file keeps its Ogg container, but its audio is
        // written as Vorbis.
        EXPECT_EQ(ReadSound(kept).format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    }
}

TEST_F(RenderCommand, EffectSettingsChangeTheFileAndAnyBlockSizeGivesTheSameSamples) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 5000));
    const Sound in = ReadSound(Path("in.wav"));

    // One step, fully wet: every sample is rounded to -1, 0 or 1.
    const CommandResult steps = Run({"render", Path("in.wav"), "-o", OutPath("steps.wav"), "--set",
                                     "Steps=32768", "--set", "Dry/Wet=128"});
    ASSERT_EQ(steps.exitCode, 0) << steps.err;
    const Sound stepped = ReadSound(OutPath("steps.wav"));
    ASSERT_EQ(stepped.samples.size(), in.samples.size());
    EXPECT_NE(stepped.samples, in.samples);
    // Exact comparison is meant here: the three levels are exact floats, and any dry signal mixed
    // in would give values between them.
    for (float s : stepped.samples)
        ASSERT_TRUE(s == -1.0f || s == 0.0f || s == 1.0f) << s;

    // The filter and the puncher keep state across blocks; the block size must not matter.
    const std::vector<std::string> effect = {"--set", "Filter On/Off=1", "--set", "Impact=20000",
                                             "--set", "Preserve=25000",  "--set", "Amount=10000"};
    // With 5000 frames, a block of 1 makes 5000 calls' worth of blocks, 64 makes 78 full blocks
    // and one of 8 frames, and 4096 makes one full block and one of 904. State lost or restarted
    // at a block's border would show as a difference.
    std::vector<std::vector<float>> outputs;
    for (const char* block : {"1", "64", "4096"}) {
        SCOPED_TRACE(block);
        const std::string out = OutPath(std::string("block") + block + ".wav");
        const CommandResult result =
            Run(Concat({"render", Path("in.wav"), "-o", out, "--block", block}, effect));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        outputs.push_back(ReadSound(out).samples);
    }
    // Without this, three outputs that all equal the input would pass the comparisons below.
    EXPECT_GT(RmsDifference(outputs[0], in.samples), 0.01);
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);
}

TEST_F(RenderCommand, ParametersAreFoundByNameInAnyCaseByIndexNormalisedOrFromAState) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4000));
    // Raw values chosen so that their normalised forms map back to them exactly.
    const std::vector<std::string> raw = {"--set", "Steps=16384",  "--set", "Dry/Wet=96",
                                          "--set", "Impact=11025", "--set", "Preserve=22050"};
    const CommandResult reference =
        Run(Concat({"render", Path("in.wav"), "-o", OutPath("reference.wav")}, raw));
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::vector<float> expected = ReadSound(OutPath("reference.wav")).samples;
    // The settings must change the sound, or each equivalent below would match even if its
    // settings were ignored.
    ASSERT_NE(expected, ReadSound(Path("in.wav")).samples);

    ASSERT_EQ(Run(Concat({"state", "save", Path("raw.state")}, raw)).exitCode, 0);
    // Settings given after a state override it.
    ASSERT_EQ(Run(Concat({"state", "save", Path("loud.state"), "--set", "Gain=40"}, raw)).exitCode,
              0);

    // Each entry must give the reference's samples. The numbers used as names are the parameters'
    // indices: 1 Dry/Wet, 2 Steps, 9 Impact, 10 Preserve. The other normalised values work out as
    // 49152 / 65536 x 128 = 96, 16384 / 65536 x 44100 = 11025 and 32768 / 65536 x 44100 = 22050.
    // The last entry loads a state saved with Gain=40, so it matches only if the later Gain=127
    // wins.
    const std::vector<std::vector<std::string>> equivalents = {
        {"--set", "steps=16384", "--set", "DRY/WET=96", "--set", "impact=11025", "--set",
         "PRESERVE=22050"},
        {"--set", "2=16384", "--set", "1=96", "--set", "9=11025", "--set", "10=22050"},
        // 32766 / 65536 x 32767 rounds to 16383, plus the knob's Min 1.
        {"--norm", "--set", "Steps=32766", "--set", "Dry/Wet=49152", "--set", "Impact=16384",
         "--set", "Preserve=32768"},
        {"--state", Path("raw.state")},
        {"--state", Path("loud.state"), "--set", "Gain=127"},
    };
    for (std::size_t i = 0; i < equivalents.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string out = OutPath("case" + std::to_string(i) + ".wav");
        const CommandResult result =
            Run(Concat({"render", Path("in.wav"), "-o", out}, equivalents[i]));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Equal samples are not enough: none of these spellings may draw a warning either.
        EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
        EXPECT_EQ(ReadSound(out).samples, expected);
    }
}

TEST_F(RenderCommand, IntegerFilesClipInsteadOfWrappingAround) {
    Sound loud{44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}};
    // Samples alternate between the two signs, so that clipping is tested at both ends of the
    // range.
    for (int i = 0; i < 2000; ++i)
        loud.samples.push_back(i % 2 ? 0.95f : -0.95f);
    WriteSound(Path("loud.wav"), loud);
    const CommandResult result = Run({"render", Path("loud.wav"), "-o", OutPath("out.wav"), "--set",
                                      "Dry/Wet=0", "--set", "Gain=160"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 0.95 x 160 / 127 is +1.6 dBFS; every sample goes beyond full scale.
    EXPECT_NE(result.err.find("peaks at +1.6 dBFS, beyond full scale: 2,000 samples clipped"),
              std::string::npos)
        << result.err;
    const Sound out = ReadSound(OutPath("out.wav"));
    ASSERT_EQ(out.Frames(), 2000u);
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        // The 16-bit range is uneven: it reaches -32768 but only +32767. A positive sample here
        // becomes about 39218, which would turn into about -26318 if it wrapped around.
        const float expected = i % 2 ? 32767.0f / 32768.0f : -1.0f;
        ASSERT_EQ(out.samples[i], expected) << i;
    }
}

#ifndef _WIN32 // no pseudo-terminals
TEST_F(RenderCommand, TheProgressLineShowsOnATerminalOnlyAndEndsItsLine) {
    WriteSound(Path("in.wav"), TestSignal(8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 88000));

    // Standing in for a user's terminal, as the progress line depends on whether the command
    // writes to one.
    PseudoTerminal terminal;
    const CommandResult shown = Run({"render", Path("in.wav"), "-o", OutPath("a.wav")}, &terminal);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Position 0, not merely found: nothing may be printed before the first progress line.
    EXPECT_EQ(shown.err.find("\rrendering   0%"), 0u) << shown.err;
    // Redrawn in place, ended once (the terminal turns the newline into CR LF).
    EXPECT_NE(shown.err.find("\rrendering 100%\r\n"), std::string::npos) << shown.err;
    // Then the one line of what was written.
    EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 2);
    EXPECT_NE(shown.err.find("\r\nwrote " + OutPath("a.wav") + ": 88000 frames\r\n"),
              std::string::npos)
        << shown.err;

    // The two ways to have no progress line: no terminal, where the closing "wrote" line still
    // comes, and -q on a terminal, where nothing is printed at all.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", Path("in.wav"), "-o", OutPath("b.wav")},
          std::vector<std::string>{"render", Path("in.wav"), "-o", OutPath("c.wav"), "-q"}}) {
        PseudoTerminal* onTerminal = arguments.back() == "-q" ? &terminal : nullptr;
        const CommandResult quiet = Run(arguments, onTerminal);
        ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
        // The fourth argument is the output's path. The newline is a bare one here, since no
        // terminal has turned it into CR LF.
        EXPECT_EQ(quiet.err, onTerminal ? "" : "wrote " + arguments[3] + ": 88000 frames\n");
    }
}
#endif

// One failing command line, given without "render" and "-o", and a part of the message it must
// print. The "@" is replaced in the message too.
struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments; // "@" stands for the test's folder
    const char* message;
};

TEST_F(RenderCommand, ErrorsExitNonZeroWithAMessageAndLeaveNoOutput) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000));
    WriteSound(Path("three.wav"), TestSignal(44100, 3, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000));
    std::ofstream(Path("text.wav")) << "not a sound file\n";
    // Made before the first case, so the output folder has exactly this one entry throughout. Any
    // other name found there is a file that a failed render left behind.
    std::filesystem::create_directory(OutPath("folder.wav"));

    // Several values sit right at a limit: 65537 is one above the normalised range and -1 one
    // below it, while 4294967296 is 2 to the 32nd, which would become 0 if it were cut to 32 bits.
    // The last case names no input, so settings are checked for the built-in signal as well.
    const ErrorCase cases[] = {
        {"missing input", {"@/none.wav"}, "none.wav"},
        {"unsupported format", {"@/text.wav"}, "cannot read @/text.wav"},
        {"three channels", {"@/three.wav"}, "3 channels"},
        {"unknown name", {"@/in.wav", "--set", "Volume=3"}, "unknown parameter 'Volume'"},
        {"index out of range", {"@/in.wav", "--set", "12=3"}, "unknown parameter '12'"},
        {"no value", {"@/in.wav", "--set", "Gain"}, "NAME=VALUE"},
        {"fraction", {"@/in.wav", "--set", "Gain=1.5"}, "whole number"},
        {"text value", {"@/in.wav", "--set", "Gain=loud"}, "whole number"},
        {"empty value", {"@/in.wav", "--set", "Gain="}, "whole number"},
        {"beyond int32", {"@/in.wav", "--set", "Gain=4294967296"}, "whole number"},
        {"normalised above", {"@/in.wav", "--norm", "--set", "Gain=65537"}, "0..65536"},
        {"normalised below", {"@/in.wav", "--norm", "--set", "Gain=-1"}, "0..65536"},
        {"block zero", {"@/in.wav", "--block", "0"}, "block size"},
        {"block negative", {"@/in.wav", "--block", "-4"}, "block size"},
        {"block too large", {"@/in.wav", "--block", "1000000"}, "block size"},
        {"block not a number", {"@/in.wav", "--block", "big"}, "block"},
        {"missing state", {"@/in.wav", "--state", "@/none.state"}, "none.state"},
        {"demo, bad setting", {"--set", "Gain=x"}, "whole number"},
    };
    const std::string folder = Path("");
    // The folder's last character, its separator, is dropped because the texts bring their own
    // slash after the "@".
    auto expand = [&](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, folder.substr(0, folder.size() - 1));
        return text;
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"render"};
        for (const std::string& a : c.arguments)
            arguments.push_back(expand(a));
        arguments.insert(arguments.end(), {"-o", OutPath("out.wav")});
        const CommandResult result = Run(arguments);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(expand(c.message)), std::string::npos) << result.err;
        // Checked after each case and not once at the end, so the trace names the case that left
        // something behind.
        EXPECT_EQ(OutEntries(), std::set<std::string>{"folder.wav"});
    }

    // Outputs that cannot be written: a missing folder, and a folder in the file's place (the
    // rename fails after the whole render, and the temporary must go).
    for (const std::string& out : {Path("none/out.wav"), OutPath("folder.wav")}) {
        SCOPED_TRACE(out);
        const CommandResult result = Run({"render", Path("in.wav"), "-o", out});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find("cannot write " + out), std::string::npos) << result.err;
        EXPECT_EQ(OutEntries(), std::set<std::string>{"folder.wav"});
        // A temporary moved into the folder instead of over it would escape the check of the names
        // above.
        EXPECT_TRUE(std::filesystem::is_empty(OutPath("folder.wav")));
    }
}

} // namespace
} // namespace varnel::host
