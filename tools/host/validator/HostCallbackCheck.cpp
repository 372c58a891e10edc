// Host callbacks: every call the module makes on the host carries the right tag, and those
// that belong to the user-interface thread never come from the render thread.
#include "Checks.h"
#include "HostStream.h"
#include "Workbench.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace varnel::validate {

// Drives two instances on one recording host from two threads, then examines the records for tag
// and thread. The calling thread acts as the user-interface thread, changing parameters and at
// intervals resetting, saving and restoring, while the other thread renders both instances.
// Nothing is judged until rendering has ended and both instances are destroyed, so the records are
// complete when they are read.
CheckResult CheckHostCallbacks(const CheckContext& context) {
    // Requests a module sends about its construction, its editor and the idle loop.
    constexpr std::array<std::int32_t, 8> kUserInterfaceCodes = {0, 13, 18, 29, 33, 46, 59, 71};
    constexpr std::intptr_t kTags[2] = {0x5151, 0x5252};
    CheckResult result;
    Random random(context.seed);
    const host::ModuleLoader module(context.modulePath);
    host::TestHost host;
    auto first = std::make_unique<host::PluginInstance>(module.Entry(), host, kTags[0]);
    auto second = std::make_unique<host::PluginInstance>(module.Entry(), host, kTags[1]);
    const ParameterSpace space = ParameterSpace::Discover(*first);
    host.SetTempBufferFrames(256);
    // Set before the render thread starts; 256 is also the length of its buffers and of each
    // Render call.
    for (auto* plug : {first.get(), second.get()}) {
        plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, 256);
        plug->Request(VARNEL_REQ_SAMPLE_RATE, 0, 48000);
    }

    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread::id renderThread;
    std::thread render([&] {
        Random noise(context.seed ^ 0x4444);
        Frames in(256);
        Frames out(256);
        while (!stop.load()) {
            // One counted block is a round over both instances, so 1000 blocks stand for 2000
            // Render calls.
            for (auto* plug : {first.get(), second.get()}) {
                noise.Noise(in.data(), in.size());
                plug->Render(in.data(), out.data(), 256);
            }
            blocks.fetch_add(1);
        }
    });
    // Taken while the thread is still joinable; after the join get_id would return an empty id and
    // no record would match it.
    renderThread = render.get_id();
    // A lower bound: if the render thread has done only 400 rounds after the last of these
    // changes, the loop goes on until it reaches 1000.
    const std::int64_t changes = context.Scaled(50000, 5000);
    // Until the render thread has had its share too, so that the two overlap.
    for (std::int64_t i = 0; i < changes || blocks.load() < 1000; ++i) {
        auto* plug = i % 2 ? second.get() : first.get();
        const auto index = static_cast<std::int32_t>(random.Between(0, space.Count() - 1));
        // As the editor and the host's automation do it.
        plug->Parameter(index, space.Draw(random, index, ParameterSpace::Kind::InRange),
                        random.Chance(0.5) ? 21 : VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT);
        // With 5000 changes this happens ten times, at 0, 500 and so on up to 4500, while
        // rendering goes on.
        if (i % 500 == 0) {
            plug->Request(VARNEL_REQ_RESET, 0, 0);
            plug->Request(VARNEL_REQ_NOTHING, 0, 0);
            host::MemoryStream state;
            plug->Save(state);
            // Save leaves the stream at its end, so it goes back to the start for Restore to read
            // the state just written.
            state.Rewind();
            plug->Restore(state);
        }
    }
    stop.store(true);
    render.join();
    // The render thread holds plain pointers to both instances, so they may go only after the
    // join. Destroying them before the records are read brings calls made during destruction into
    // the check.
    second.reset();
    first.reset();

    long fromRender = 0;
    long fromUi = 0;
    // Either instance's tag is accepted; the failure is for a value that belongs to neither.
    auto tagged = [&](std::intptr_t tag, const char* what) {
        if (std::find(std::begin(kTags), std::end(kTags), tag) == std::end(kTags))
            result.Fail(
                Format("%s with tag %#lx, which no instance has", what, static_cast<long>(tag)));
    };
    // Only feeds the totals in the figure; whatever did not come from the render thread counts as
    // user-interface.
    auto from = [&](std::thread::id thread) {
        (thread == renderThread ? fromRender : fromUi) += 1;
    };
    for (const host::RequestRecord& request : host.Requests()) {
        tagged(request.tag, Format("request %d", request.code).c_str());
        from(request.thread);
        // Codes outside the list may come from either thread and are only counted and checked for
        // their tag.
        const bool uiCode = std::find(kUserInterfaceCodes.begin(), kUserInterfaceCodes.end(),
                                      request.code) != kUserInterfaceCodes.end();
        if (uiCode && request.thread != uiThread)
            result.Fail(Format("request %d came from the render thread", request.code));
    }
    // Unlike requests, edit reports are bound to the user-interface thread without exception.
    for (const host::EditRecord& edit : host.Edits()) {
        tagged(edit.tag, "an edit report");
        from(edit.thread);
        if (edit.thread != uiThread)
            result.Fail("an edit report came from the render thread");
    }
    // For hint texts the tag is tested, while the thread is merely counted.
    for (const host::HintRecord& hint : host.Hints()) {
        tagged(hint.tag, "a hint text");
        from(hint.thread);
    }
    result.Figure(Format("host calls: %ld from the user-interface thread, %ld from the render "
                         "thread",
                         fromUi, fromRender));
    return result;
}

} // namespace varnel::validate
