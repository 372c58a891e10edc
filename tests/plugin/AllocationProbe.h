#pragma once

#include <cstdint>

namespace varnel::test {

// Replaces the global allocation functions of the test program, and with them those of every
// library it loads: counts allocations made on the current thread while counting is on, and
// counts pthread mutex locks the same way, and can make the n-th allocation on this thread fail
// with std::bad_alloc.
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // Allocations, frees and mutex locks on this thread since construction.
    std::int64_t Allocations() const;
    std::int64_t Frees() const;
    std::int64_t Locks() const;

    // The n-th allocation from now (1 = the next) throws; 0 disarms.
    void FailAllocation(std::int64_t n);
    bool Failed() const;
};

} // namespace varnel::test
