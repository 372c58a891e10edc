#pragma once

// The validator's real-time interposer seen from a test: preloaded (plain builds), it counts the
// calls a render thread must never make on the threads that have marked themselves.
#include <dlfcn.h>

#include <array>

namespace varnel::test {

class InterposerCounts {
public:
    static constexpr std::array<const char*, 5> kNames = {"allocations", "frees", "locks", "sleeps",
                                                          "file or socket calls"};
    using Counts = std::array<long, kNames.size()>;

    InterposerCounts()
        : enter_(reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_enter"))),
          leave_(reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_leave"))),
          counts_(reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "varnel_rt_counts"))) {}

    bool Available() const { return enter_ && leave_ && counts_; }

    // The calls that fn makes on this thread, by kind.
    template <typename Fn> Counts During(Fn&& fn) const {
        Counts before{};
        Counts after{};
        counts_(before.data());
        enter_();
        fn();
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
