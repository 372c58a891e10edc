#pragma once
// The validator's real-time interposer (lib/libvarnel_rtprobe.so) as a test sees it when it is
// preloaded: what the calls between Enter and Leave did that the audio thread must not do.

#include <dlfcn.h>

#include <array>

namespace varnel::test {

class RealtimeProbe {
public:
    static constexpr std::array<const char*, 5> kNames = {"allocations", "frees", "locks", "sleeps",
                                                          "file or socket calls"};
    using Counts = std::array<long, kNames.size()>;

    RealtimeProbe()
        : enter_(reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_enter"))),
          leave_(reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_leave"))),
          counts_(reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "varnel_rt_counts"))) {}

    // Not in sanitizer builds, where the sanitizer's runtime has to come first.
    bool Loaded() const { return enter_ && leave_ && counts_; }

    // What the call did, counted while it ran.
    template <typename Call> Counts Watch(Call&& call) const {
        Counts before{};
        Counts after{};
        counts_(before.data());
        enter_();
        call();
        leave_();
        counts_(after.data());
        for (std::size_t k = 0; k < after.size(); ++k)
            after[k] -= before[k];
        return after;
    }

private:
    using Mark = void (*)();
    using Read = void (*)(long*);
    Mark enter_;
    Mark leave_;
    Read counts_;
};

} // namespace varnel::test
