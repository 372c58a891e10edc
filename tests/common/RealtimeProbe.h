#pragma once

// The validator's real-time interposer (lib/libvarnel_rtprobe.so) as a test reaches it when it is
// preloaded: what a render thread must never do, counted while a call runs.

#include <dlfcn.h>

#include <array>
#include <optional>

namespace varnel::test {

class RealtimeProbe {
public:
    static constexpr int kCounters = 5;
    using Counts = std::array<long, kCounters>;

    // None when the interposer is not preloaded (sanitizer builds, which cannot preload it).
    static std::optional<RealtimeProbe> Find() {
        RealtimeProbe probe;
        probe.enter_ = reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_enter"));
        probe.leave_ = reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_leave"));
        probe.counts_ = reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "varnel_rt_counts"));
        if (!probe.enter_ || !probe.leave_ || !probe.counts_)
            return std::nullopt;
        return probe;
    }

    static const char* Name(int counter) {
        constexpr const char* kNames[kCounters] = {"allocations", "frees", "locks", "sleeps",
                                                   "file or socket calls"};
        return kNames[counter];
    }

    // What the calling thread did during the call, by counter.
    template <typename Call> Counts During(Call&& call) const {
        Counts before{};
        Counts after{};
        counts_(before.data());
        enter_();
        call();
        leave_();
        counts_(after.data());
        for (int k = 0; k < kCounters; ++k)
            after[static_cast<std::size_t>(k)] -= before[static_cast<std::size_t>(k)];
        return after;
    }

private:
    using Mark = void (*)();
    using Read = void (*)(long*);
    Mark enter_ = nullptr;
    Mark leave_ = nullptr;
    Read counts_ = nullptr;
};

} // namespace varnel::test
