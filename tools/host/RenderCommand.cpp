/*
 * Runs a sound file, or a generated demo signal, through the module block by block and writes the
 * result to a new file. RenderFile pulls frames from a FrameSource until it returns none, so both
 * kinds of input share one loop. ProgressLine reports on longer renders, and the output is
 * committed only after the writer has closed it.
 */
#include "RenderCommand.h"

#include "AtomicFile.h"
#include "AudioFile.h"
#include "DemoSignal.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "StateCommand.h"
#include "TestHost.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <memory>

namespace varnel::host {

namespace {

// Serves frames held in memory through the same interface as a sound file. position_ never passes
// the end, so the subtraction in Read cannot wrap. With 1000 frames and a count of 512, Read
// returns 512, 488 and then 0, which ends the render loop; a negative count reads nothing.
class MemorySource final : public FrameSource {
public:
    MemorySource(std::vector<VarnelStereoFrame> frames, std::int32_t sampleRate)
        : frames_(std::move(frames)), sampleRate_(sampleRate) {}

    std::int32_t SampleRate() const override { return sampleRate_; }
    std::int64_t Length() const override { return static_cast<std::int64_t>(frames_.size()); }
    std::int32_t Read(VarnelStereoFrame* frames, std::int32_t count) override {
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

// "rendering  42%" on one line, rewritten in place only when the percentage changes; the line
// is ended however the render ends, so that a later message starts on a line of its own.
class ProgressLine {
public:
    ProgressLine(std::ostream& out, std::int64_t total, bool shown)
        : out_(out), total_(total), shown_(shown && total > 0) {}
    ~ProgressLine() {
        if (shown_ && percent_ >= 0)
            out_ << '\n' << std::flush;
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(std::int64_t done) {
        if (!shown_)
            return;
        // Capped at 100 should more frames arrive than the source announced. 1200 of 4800 frames
        // give 25, and percent_ starts at -1 so that 0% is printed too.
        const auto percent = static_cast<int>(std::min<std::int64_t>(done, total_) * 100 / total_);
        if (percent == percent_)
            return;
        percent_ = percent;
        out_ << "\rrendering " << std::setw(3) << percent << '%' << std::flush;
    }

private:
    std::ostream& out_;
    std::int64_t total_ = 0;
    bool shown_ = false;
    int percent_ = -1;
};

} // namespace

std::int64_t RenderFile(const RenderOptions& options, std::ostream& messages) {
    if (options.blockSize < 1 || options.blockSize > RenderOptions::kMaxBlockSize)
        throw HostError("bad block size " + std::to_string(options.blockSize) + ": expected 1.." +
                        std::to_string(RenderOptions::kMaxBlockSize) + " frames");
    if (options.output.empty())
        throw HostError("no output file given");

    std::unique_ptr<FrameSource> source;
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (options.input.empty()) {
        source = std::make_unique<MemorySource>(DemoSignal::Make(), DemoSignal::kSampleRate);
    } else {
        // The format is read before the pointer moves into source, because it is asked of the
        // reader itself.
        auto reader = std::make_unique<SoundFileReader>(options.input);
        format = reader->Format();
        source = std::move(reader);
    }

    // Destruction runs in reverse, so the instance goes before the host and the module it was made
    // from.
    ModuleLoader module(options.modulePath);
    TestHost host;
    // The host's shared buffer exists before the instance, as in a host that owns it.
    host.SetTempBufferFrames(options.blockSize);
    PluginInstance plug(module.Entry(), host, 1);
    // The instance learns the rate and block size before its parameters are touched. The state
    // file comes next and the settings last, so that a setting overrides the value in the file.
    plug.Request(VARNEL_REQ_SAMPLE_RATE, 0, source->SampleRate());
    plug.Request(VARNEL_REQ_BLOCK_SIZE, 0, options.blockSize);
    if (!options.stateFile.empty())
        RestoreStateFile(plug, options.stateFile, messages);
    ApplySettings(plug, options.settings, options.scale, messages);

    // Declared before the writer, so that on an error the writer is closed before the
    // temporary file is removed.
    AtomicFile file(options.output);
    SoundFileWriter writer(file.TempPath(), format, source->SampleRate());

    const auto block = static_cast<std::size_t>(options.blockSize);
    std::vector<VarnelStereoFrame> in(block);
    std::vector<VarnelStereoFrame> out(block);
    const double seconds =
        static_cast<double>(source->Length()) / static_cast<double>(source->SampleRate());
    std::int64_t done = 0;
    {
        // The test is strict: 480000 frames at 48000 Hz last exactly 10 seconds and show no line.
        // The inner scope ends the line before the file is finished.
        ProgressLine progress(messages, source->Length(),
                              seconds > RenderOptions::kProgressSeconds);
        for (std::int32_t n; (n = source->Read(in.data(), options.blockSize)) > 0;) {
            // The last block may be shorter than blockSize, so n is passed on, not the buffer
            // size.
            plug.Render(in.data(), out.data(), n);
            writer.Write(out.data(), n);
            done += n;
            progress.Update(done);
        }
    }
    // The writer must finish the file before Commit puts it in place.
    writer.Close();
    file.Commit();
    return done;
}

} // namespace varnel::host
