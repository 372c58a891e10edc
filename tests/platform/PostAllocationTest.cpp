#include "TestWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Counts the allocations each thread makes, so that a test can prove a path makes none.
namespace {
thread_local long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace varnel::platform {
namespace {

TEST(PostMessage, AllocatesNothingOnThePostingThread) {
    test::TestWindow w;
    long counted = -1;
    int accepted = 0;
    // A thread that never touched the runtime before, as a host's audio thread.
    std::thread audio([&] {
        const long before = allocations;
        for (int i = 0; i < 5000; ++i)
            accepted += PostMessage(w.handle, WM_USER, 0, i) ? 1 : 0;
        PostMessage(0, WM_USER, 0, 0);
        PostMessage(w.handle + 1, WM_USER, 0, 0); // unknown handles too
        counted = allocations - before;
    });
    audio.join();
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(accepted, 5000);
    EXPECT_EQ(QueuedMessageCount(), 5000);
}

} // namespace
} // namespace varnel::platform
