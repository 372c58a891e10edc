/*
 * Prints a warning as one flushed line unless quiet, relying on the set insertion to drop repeated
 * texts.
 */
#include "Reporter.h"

namespace varnel::host {

void Reporter::Warn(const std::string& text) {
    if (Quiet() || !warned_.insert(text).second)
        return;
    out_ << "quillon: warning: " << text << '\n' << std::flush;
}

} // namespace varnel::host
