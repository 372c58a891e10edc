/*
 * Renders an audio file, or the built-in demo signal, through the module into a file or stream,
 * faster or slower than real time as the machine allows. AddRenderCommand fills a RenderOptions
 * from the command line and RenderFile does the work: it opens the source, chooses the output
 * format from it, prepares the module, then reads chunks, renders them block by block and writes
 * them. The output target is opened after the options, source, state and settings have been
 * accepted, and committed after the writer has finished. Problems with the samples are counted on
 * the way and reported at the end.
 */
#include "RenderCommand.h"

#include "AudioFile.h"
#include "CommandSet.h"
#include "DemoSignal.h"
#include "HostSystem.h"
#include "InfoCommand.h"
#include "Interrupts.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "Reporter.h"
#include "StateCommand.h"
#include "TestHost.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace varnel::host {

namespace {

// Files are read and written this many frames at a time (rounded up to whole blocks), so that a
// small block size costs calls into the module but not system calls.
constexpr std::size_t kChunkFrames = 65536;

// Lets frames already in memory go through the same read loop as a file.
class MemorySource final : public FrameSource {
public:
    MemorySource(std::vector<VarnelStereoFrame> frames, std::int32_t sampleRate)
        : frames_(std::move(frames)), sampleRate_(sampleRate) {}

    std::int32_t SampleRate() const override { return sampleRate_; }
    int Channels() const override { return 2; }
    std::int64_t Length() const override { return static_cast<std::int64_t>(frames_.size()); }
    std::int32_t Read(VarnelStereoFrame* frames, std::int32_t count) override {
        // A negative count reads as zero. position_ stays within the size, so the unsigned
        // subtraction cannot wrap; once all frames are handed out the result is 0, which ReadChunk
        // takes as the end.
        const std::size_t n =
            std::min(static_cast<std::size_t>(std::max(count, 0)), frames_.size() - position_);
        std::copy_n(frames_.begin() + static_cast<std::ptrdiff_t>(position_), n, frames);
        position_ += n;
        return static_cast<std::int32_t>(n);
    }

private:
    std::vector<VarnelStereoFrame> frames_;
    std::int32_t sampleRate_ = 0;
    std::size_t position_ = 0;
};

// "rendering  42%" on one line of a terminal, redrawn in place a few times a second; the line
// is ended however the render ends, an interrupt included, so that a later message or the
// shell's prompt starts on a line of its own.
class ProgressLine {
public:
    static constexpr std::chrono::milliseconds kInterval{100};

    // Shown just on a terminal, so that a redirected error stream gets no carriage returns. The
    // first Draw also sets drawn_, from which Update measures its interval.
    ProgressLine(Reporter& reporter, std::int64_t total, std::int32_t sampleRate)
        : out_(reporter.Stream()), total_(total), sampleRate_(sampleRate),
          shown_(!reporter.Quiet() && StandardErrorIsTerminal()) {
        Draw(0);
    }
    ~ProgressLine() {
        if (!shown_)
            return;
        // Update may have skipped the last count because it came within the interval, so the final
        // state is drawn once more.
        Draw(done_);
        out_ << '\n' << std::flush;
        // Marked closed after the newline has gone out, the reverse of the order in Draw.
        SetLineOpen(false);
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The count is kept even when nothing is drawn, since the destructor needs the latest one.
    void Update(std::int64_t done) {
        done_ = done;
        if (shown_ && Clock::now() - drawn_ >= kInterval)
            Draw(done);
    }

private:
    using Clock = std::chrono::steady_clock;

    void Draw(std::int64_t done) {
        if (!shown_)
            return;
        char text[64];
        // The count is capped at the total, so a source that gives more than its length stays at
        // 100%. The division truncates: 65,536 of 200,000 frames shows 32%. Without a positive
        // length the time rendered is shown instead: 66,150 frames at 44,100 Hz give 1.5 s.
        if (total_ > 0)
            std::snprintf(text, sizeof text, "\rrendering %3d%%",
                          static_cast<int>(std::min(done, total_) * 100 / total_));
        else
            std::snprintf(text, sizeof text, "\rrendering %.1f s",
                          static_cast<double>(done) / sampleRate_);
        // Open before the text goes out: an interrupt that arrives as soon as it is shown must
        // still end the line.
        SetLineOpen(true);
        out_ << text << std::flush;
        drawn_ = Clock::now();
    }

    std::ostream& out_;
    std::int64_t total_ = 0;
    std::int32_t sampleRate_ = 1;
    bool shown_ = false;
    std::int64_t done_ = 0;
    Clock::time_point drawn_;
};

// 27792 as "27,792".
std::string Thousands(std::int64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so inserted commas do not shift the places still to come. For 27792
    // the position starts at 2 and then goes to -1, which is why it is signed. For -123456 it goes
    // 4, then 1, and stops there, so no comma follows the minus sign.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// Fills up to count frames, fewer only at the end of the source.
std::size_t ReadChunk(FrameSource& source, VarnelStereoFrame* frames, std::size_t count) {
    std::size_t filled = 0;
    // A source may return fewer frames than asked before its end, so reading goes on until the
    // chunk is full or a read gives nothing.
    while (filled < count) {
        const std::int32_t n =
            source.Read(frames + filled, static_cast<std::int32_t>(count - filled));
        if (n <= 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    return filled;
}

// "3 NaN samples and 2 infinite ones"; empty for none.
std::string NonFiniteText(std::int64_t nans, std::int64_t infinities) {
    std::string text;
    if (nans > 0)
        text = Thousands(nans) + " NaN sample" + (nans == 1 ? "" : "s");
    if (infinities > 0)
        text += (text.empty() ? "" : " and ") + Thousands(infinities) + " infinite sample" +
                (infinities == 1 ? "" : "s");
    return text;
}

// Counts single samples, not frames: a stereo frame with NaN on both sides adds two.
struct NonFinite {
    std::int64_t nans = 0;
    std::int64_t infinities = 0;

    void Count(float x) {
        nans += std::isnan(x) ? 1 : 0;
        infinities += std::isinf(x) ? 1 : 0;
    }
};

// Gives up to two separate warnings, one for NaN and infinite samples and one for the peak. Call
// it after the last write, when the encoder's counts cover the whole output.
void ReportSamples(const SampleEncoder& samples, const NonFinite& input, const AudioFormat& format,
                   const std::string& name, Reporter& reporter) {
    const std::string in = NonFiniteText(input.nans, input.infinities);
    const std::string out = NonFiniteText(samples.NaNs(), samples.Infinities());
    if (!in.empty() || !out.empty()) {
        // The input's count is named even when it is zero, so that the reader can tell whether
        // such samples came in with the file or arose in the rendering.
        std::string text =
            in.empty() ? "the input holds none, but the output " + out
                       : "the input holds " + in + "; the output " + (out.empty() ? "none" : out);
        if (!out.empty())
            text += format.IsInteger()
                        ? std::string(": ") + format.Describe() +
                              " cannot hold them, so NaN is written as silence and an infinity "
                              "as full scale"
                        : std::string(": ") + format.Describe() +
                              " keeps them as they are, which players and editors may not take";
        reporter.Warn(text);
    }
    // Full scale itself is not beyond it.
    if (samples.Peak() <= 1.0 && samples.Clipped() == 0)
        return;
    char peak[32];
    // A peak of 2.0 reads as +6.0 dBFS, since 20 * log10(2) is about 6.02.
    std::snprintf(peak, sizeof peak, "%+.1f dBFS", 20.0 * std::log10(samples.Peak()));
    std::string text = name + " peaks at " + peak + ", beyond full scale";
    if (format.IsInteger())
        text += ": " + Thousands(samples.Clipped()) + " samples clipped";
    else
        text += " (" + format.Describe() + " keeps such samples; players clip them)";
    reporter.Warn(text + "; lower Resonance or Gain");
}

} // namespace

// Returns the number of frames rendered. An error thrown before the target is opened leaves an
// existing output untouched.
std::int64_t RenderFile(const RenderOptions& options, Reporter& reporter) {
    // The block size is a divisor and a loop step further down, so zero must not get past here.
    if (options.blockSize < 1 || options.blockSize > RenderOptions::kMaxBlockSize)
        throw UsageError("bad block size " + std::to_string(options.blockSize) + ": expected 1.." +
                         std::to_string(RenderOptions::kMaxBlockSize) + " frames");
    if (options.output.empty())
        throw UsageError("no output file given");

    std::unique_ptr<FrameSource> source;
    // Borrowed from source, which owns the reader until the function returns. Null means the demo
    // signal, which has no input format, tags or declared length.
    SoundFileReader* reader = nullptr;
    if (options.input.empty()) {
        source = std::make_unique<MemorySource>(DemoSignal::Make(), DemoSignal::kSampleRate);
    } else {
        auto file = std::make_unique<SoundFileReader>(options.input);
        reader = file.get();
        source = std::move(file);
        // Two different paths can lead to one file, so the files are compared, not the names, and
        // before the target is opened.
        if (options.output != OutputTarget::kStandardOutput &&
            SameFile(options.input, options.output))
            throw HostError("cannot write " + options.output +
                            ": it is the input file; name another output");
    }

    OutputFormatChoice choice;
    choice.path = options.output;
    choice.stream = OutputTarget::IsStreamPath(options.output);
    choice.format = options.format;
    choice.bits = options.bits;
    // Left unset for the demo signal, so the choice then rests on the path and the options.
    if (reader)
        choice.input = reader->Format();
    const AudioFormat format = ChooseOutputFormat(choice);
    if (options.dither == Dither::Triangular && (!format.IsInteger() || format.Bits() == 32))
        reporter.Warn("--dither applies to 16 and 24 bits only; " + format.Describe() +
                      " is written without it");

    // Locals are destroyed in reverse order, so the instance goes before the host it was given and
    // before the module it was made from. Keep these declarations in this order.
    ModuleLoader module(options.modulePath);
    TestHost host;
    // The host's shared buffer exists before the instance, as in a host that owns it.
    host.SetTempBufferFrames(options.blockSize);
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    // The instance learns the rate and block size before the state and settings arrive, in the
    // order the play command uses too.
    plug.Request(VARNEL_REQ_SAMPLE_RATE, 0, source->SampleRate());
    plug.Request(VARNEL_REQ_BLOCK_SIZE, 0, options.blockSize);
    ApplyStateAndSettings(plug, catalog, options.stateFile, options.parameters, reporter);

    OutputTarget target(options.output, options.clobber);
    const int channels = source->Channels();
    const Metadata noMetadata;
    // The output takes the source's rate and channel count; nothing here resamples or remixes.
    AudioWriter writer(target, format, channels, source->SampleRate(),
                       reader ? reader->Tags() : noMetadata, options.dither);

    const auto block = static_cast<std::size_t>(options.blockSize);
    // Rounds up to whole blocks: a block of 1000 gives 66535 / 1000 = 66, so 66,000 frames. As
    // ReadChunk fills each chunk but the last, a short block can occur only at the very end of the
    // input and not at each chunk's seam.
    const std::size_t chunk = (kChunkFrames + block - 1) / block * block;
    std::vector<VarnelStereoFrame> in(chunk);
    std::vector<VarnelStereoFrame> out(chunk);
    std::vector<float> samples(chunk * static_cast<std::size_t>(channels));
    std::int64_t done = 0;
    NonFinite input;
    {
        // The enclosing scope ends the progress line before the errors and warnings below are
        // printed.
        ProgressLine progress(reporter, source->Length(), source->SampleRate());
        for (std::size_t n; (n = ReadChunk(*source, in.data(), chunk)) > 0;) {
            for (std::size_t i = 0; i < n; ++i) {
                // Counted before rendering, to tell the input's own bad samples from those in the
                // output. A mono frame counts once, since both its sides hold the same sample.
                input.Count(in[i].left);
                if (channels == 2)
                    input.Count(in[i].right);
            }
            // With blocks of 1000, a last chunk of 2500 frames goes in as 1000, 1000 and 500.
            for (std::size_t at = 0; at < n; at += block)
                plug.Render(in.data() + at, out.data() + at,
                            static_cast<std::int32_t>(std::min(block, n - at)));
            // A mono input fed both channels the same samples, so either channel is the output.
            for (std::size_t i = 0; i < n; ++i) {
                if (channels == 1) {
                    samples[i] = out[i].left;
                } else {
                    // Stereo is interleaved, left first: frame 3 lands in samples 6 and 7.
                    samples[2 * i] = out[i].left;
                    samples[2 * i + 1] = out[i].right;
                }
            }
            // The length is in frames, while the buffer holds frames times channels samples.
            writer.Write(samples.data(), n);
            done += static_cast<std::int64_t>(n);
            progress.Update(done);
        }
    }
    // Must come before Finish and Commit, so that an empty input does not replace an existing
    // output file.
    if (done == 0 && reader) {
        std::string text = "cannot render " + options.input + ": it holds no frames";
        if (reader->DeclaredLength())
            text += ", though its header declares " + Thousands(*reader->DeclaredLength());
        // A file target is only replaced on Commit; a stream has its header already.
        const bool file = !target.IsStream() && !OutputTarget::IsStandardOutput(options.output);
        throw HostError(text + (file ? "; " + options.output + " is left as it was" : ""));
    }
    // The writer has to complete its data before Commit puts the file in place.
    writer.Finish();
    target.Commit();

    // Just a warning: the frames that could be read have been rendered and the output is kept.
    if (reader && reader->DeclaredLength() && done < *reader->DeclaredLength())
        reporter.Warn(options.input + " ends after " + std::to_string(done) +
                      " frames, but its header declares " +
                      std::to_string(*reader->DeclaredLength()) + ": the file is cut short");
    ReportSamples(writer.Samples(), input, format,
                  OutputTarget::IsStandardOutput(options.output) ? "the output" : options.output,
                  reporter);
    return done;
}

void AddRenderCommand(CLI::App& app, CommandSet& commands) {
    struct Line {
        RenderOptions options;
        bool list = false;
    };
    // Shared because the options bind to its fields by reference and are filled in when the
    // command line is parsed, after this function has returned. The callback's copy of the pointer
    // keeps it alive until then.
    auto line = std::make_shared<Line>();
    RenderOptions& render = line->options;
    CLI::App* command = app.add_subcommand(
        "render", "renders an audio file, or the built-in demo signal, through the effect");
    command->add_option("INPUT", render.input,
                        "a mono or stereo WAV, FLAC or other file libsndfile reads; "
                        "without it a few seconds of drums and a chord");
    command->add_option("-o,--output", render.output, "the file to write; - for standard output");
    AddParameterOptions(*command, render.parameters,
                        "NAME=VALUE: a parameter by name (any case) or index, set after --state; "
                        "VALUE a number or the name of an enumerated value");
    AddStateOption(*command, render.stateFile,
                   "a state file saved by state save; refused when it is not a state of the "
                   "module, unless --allow-out-of-range");
    // Checked by the command itself, so that a bad size gets the same message as the others.
    command->add_option("--block", render.blockSize, "block size in frames")->capture_default_str();
    command->add_option("--format", render.format,
                        "wav, flac, aiff or ogg (default: from the output's extension)");
    command->add_option("--bits", render.bits, "16, 24, 32 or float (default: the input's)");
    command->add_flag_callback(
        "--dither", [&render] { render.dither = Dither::Triangular; },
        "triangular dither when writing 16 or 24 bits");
    command->add_flag_callback(
        "--no-clobber", [&render] { render.clobber = Clobber::Refuse; },
        "refuse to replace an existing file");
    command->add_flag("--list-params", line->list,
                      "list the parameters, their ranges and value names, and exit");

    commands.Add(command, [line](const CommandContext& context) {
        // Handled before the output is checked, so a listing needs no -o.
        if (line->list) {
            PrintParameterList(context.modulePath, line->options.parameters, std::cout,
                               context.reporter);
            return;
        }
        RenderOptions& options = line->options;
        // RenderFile refuses an empty output as well; this message names the option to give.
        if (options.output.empty())
            throw UsageError("no output given: -o FILE, or -o - for standard output");
        options.modulePath = context.modulePath;
        const std::int64_t frames = RenderFile(options, context.reporter);
        // Goes to standard error, since with -o - standard output carries the audio.
        if (!context.quiet)
            std::cerr << "wrote "
                      << (OutputTarget::IsStandardOutput(options.output) ? "standard output"
                                                                         : options.output)
                      << ": " << frames << " frames\n";
    });
}

} // namespace varnel::host
