#pragma once

#include <cstdio>
#include <exception>

namespace varnel::host {

// Runs a call at a plug-in standard's C boundary, which no exception may cross: a failure is
// printed on standard error under the adapter's name ("quillon.clap: ...") and gives `failure`.
template <typename Result, typename Call>
Result Guarded(const char* adapter, Result failure, Call&& call) {
    try {
        return call();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", adapter, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", adapter);
    }
    return failure;
}

} // namespace varnel::host
