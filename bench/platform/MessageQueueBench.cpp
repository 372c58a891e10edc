#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace varnel::platform;

const bool headlessChosen = [] {
    setenv("VARNEL_PLATFORM", "headless", 1);
    return true;
}();

std::intptr_t Ignore(void*, WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
    return 0;
}

// What the audio thread pays for one PostMessage while nobody waits on the queue.
void BM_PostMessage(benchmark::State& state) {
    const WindowHandle w = CreateMessageWindow(&Ignore, nullptr);
    Message msg;
    int posted = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PostMessage(w, WM_USER, 0, 0));
        if (++posted == 8192) { // keep the ring from filling up
            state.PauseTiming();
            while (PeekMessage(msg, PeekRemove::Yes)) {
            }
            posted = 0;
            state.ResumeTiming();
        }
    }
    DestroyWindow(w);
}
BENCHMARK(BM_PostMessage);

// One message through the whole path: post, retrieve, dispatch, on one thread.
void BM_PostGetDispatch(benchmark::State& state) {
    const WindowHandle w = CreateMessageWindow(&Ignore, nullptr);
    Message msg;
    for (auto _ : state) {
        PostMessage(w, WM_USER, 1, 2);
        PeekMessage(msg, PeekRemove::Yes);
        DispatchMessage(msg);
    }
    DestroyWindow(w);
}
BENCHMARK(BM_PostGetDispatch);

// Several producers at once against one consumer that keeps up: messages per second.
void BM_ContendedPosts(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    const WindowHandle w = CreateMessageWindow(&Ignore, nullptr);
    constexpr int PerProducer = 20000;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([w] {
                for (int i = 0; i < PerProducer; ++i) {
                    while (!PostMessage(w, WM_USER, 0, i))
                        std::this_thread::yield();
                }
            });
        }
        Message msg;
        for (int taken = 0; taken < producers * PerProducer;) {
            if (GetMessage(msg))
                ++taken;
        }
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * producers * PerProducer);
    DestroyWindow(w);
}
BENCHMARK(BM_ContendedPosts)->Arg(1)->Arg(4)->UseRealTime();

} // namespace
