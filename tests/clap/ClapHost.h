#pragma once

#include "ModuleReference.h"
#include "TestSignal.h"
#include "varnel/plugin.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// A small CLAP host of our own on the interface headers: loads quillon.clap through clap_entry,
// offers thread-check, timer-support, params, state and gui, and runs the plug-in at chosen
// block sizes with chosen events.
namespace varnel::clap::test {

// The folder that holds quillon.clap and the module, as the build lays it out.
std::string ClapFolder();

// quillon.clap, loaded as the system's hosts load it (ClapLibraryPosix.cpp, ...Win32.cpp); init
// on construction, deinit on destruction.
class ClapLibrary {
public:
    explicit ClapLibrary(const std::string& path = ClapFolder() + "/quillon.clap");
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    const clap_plugin_entry_t& Entry() const { return *entry_; }
    const clap_plugin_factory_t& Factory() const;
    const std::string& Path() const { return path_; }
    // Whether the library exports a symbol of that name.
    bool Exports(const char* name) const;

private:
    std::string path_;
    void* handle_ = nullptr;
    const clap_plugin_entry_t* entry_ = nullptr;
};

// An event in the host's own lists: a copy of any event, by its header's size.
using EventBytes = std::vector<std::uint8_t>;
EventBytes ParamValueEvent(std::uint32_t time, clap_id id, double value);

class TestClapHost {
public:
    TestClapHost();
    TestClapHost(const TestClapHost&) = delete;
    TestClapHost& operator=(const TestClapHost&) = delete;

    const clap_host_t* Raw() const { return &host_; }

    // The thread that counts as the audio thread (the main thread by default, which CLAP
    // allows while no other thread is).
    void SetAudioThread(std::thread::id thread) { audioThread_ = thread; }
    std::thread::id MainThread() const { return mainThread_; }

    // The host's calls the plug-in made on a thread CLAP does not allow for them.
    std::vector<std::string> WrongThreadCalls() const;
    int FlushRequests() const { return flushRequests_.load(); }
    int Rescans() const { return rescans_.load(); }

    // Timers the plug-in registered, and running them as a host's main loop does.
    std::size_t TimerCount() const { return timers_.size(); }
    void RunTimers(const clap_plugin_t* plugin);

    // What request_resize asked for, if anything.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> RequestedSize() const {
        return requestedSize_;
    }

private:
    static TestClapHost& From(const clap_host_t* host);
    static const void* GetExtension(const clap_host_t* host, const char* id);
    void MustBeMain(const char* call);

    clap_host_t host_{};
    std::thread::id mainThread_;
    std::thread::id audioThread_;
    mutable std::mutex mutex_;
    std::vector<std::string> wrongThread_;
    std::atomic<int> flushRequests_{0};
    std::atomic<int> rescans_{0};
    std::map<clap_id, std::uint32_t> timers_;
    clap_id nextTimer_ = 1;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> requestedSize_;

    clap_host_thread_check_t threadCheck_{};
    clap_host_timer_support_t timerSupport_{};
    clap_host_params_t params_{};
    clap_host_state_t state_{};
    clap_host_gui_t gui_{};
};

// The events the plug-in pushed into a process call's or a flush's output queue.
struct OutputEvent {
    std::uint16_t type = 0;
    std::uint32_t time = 0;
    clap_id param = 0;
    double value = 0;
};

// One plug-in, created and initialised, destroyed with this object (deactivated first).
class ClapInstance {
public:
    ClapInstance(const ClapLibrary& library, TestClapHost& host);
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin_t* Raw() const { return plugin_; }
    template <typename T> const T* Extension(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_params_t& Params() const { return *params_; }

    bool Activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void Deactivate();

    // Runs the input through process() in blocks cycling through the sizes, with the events
    // (whose times count from the input's first frame) in the blocks they fall in.
    std::vector<VarnelStereoFrame> Render(const std::vector<VarnelStereoFrame>& input,
                                          std::span<const std::uint32_t> blocks,
                                          const std::vector<EventBytes>& events = {});
    // One process call on the given channels (in and out may be the same).
    clap_process_status Process(float* const in[2], float* const out[2], std::uint32_t frames,
                                const std::vector<EventBytes>& events = {});
    // A process call made ready, so that Run() itself allocates nothing on the host's side.
    class PreparedCall {
    public:
        PreparedCall(ClapInstance& instance, float* const in[2], float* const out[2],
                     std::uint32_t frames, const std::vector<EventBytes>& events);
        ~PreparedCall();
        clap_process_status Run();

    private:
        struct Lists;
        ClapInstance& instance_;
        std::unique_ptr<Lists> lists_;
    };
    // The output events of the calls so far, and the output constant masks of the last call.
    std::vector<OutputEvent> TakeOutput();
    std::uint64_t LastConstantMask() const { return lastMask_; }

    void Flush(const std::vector<EventBytes>& events);
    double Value(clap_id id) const;
    std::string Text(clap_id id, double value) const;
    std::optional<double> FromText(clap_id id, const std::string& text) const;

    // Saves through an output stream that takes at most chunk bytes per call.
    std::optional<std::vector<std::uint8_t>> Save(std::size_t chunk = SIZE_MAX) const;
    // Loads through an input stream that gives at most chunk bytes per call; failAfter bytes,
    // when given, make the stream report an error.
    bool Load(const std::vector<std::uint8_t>& bytes, std::size_t chunk = SIZE_MAX,
              std::optional<std::size_t> failAfter = std::nullopt) const;

private:
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
    std::vector<OutputEvent> output_;
    std::uint64_t lastMask_ = 0;
};

// The module from the plug-in's folder: what the plug-in's output must equal.
struct ModuleReference : varnel::test::ModuleReference {
    ModuleReference(double sampleRate, std::int32_t blockSize)
        : varnel::test::ModuleReference(ClapFolder(), sampleRate, blockSize) {}
};

using varnel::test::BitIdentical;
using varnel::test::TestSignal;

} // namespace varnel::clap::test
