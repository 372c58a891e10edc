// Preloaded into quillon by a test: jack_activate waits a second before it activates, so that the
// test can stop the server between the client's start and its activation.
#include <jack/jack.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

extern "C" __attribute__((visibility("default"))) int jack_activate(jack_client_t* client) {
    using Activate = int (*)(jack_client_t*);
    static const auto real = reinterpret_cast<Activate>(dlsym(RTLD_NEXT, "jack_activate"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return real(client);
}
