#include "platform/MessageBox.h"

#include "platform/RuntimeState.h"

#include <cstdio>

namespace varnel::platform {

void MessageBox(WindowHandle, const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    // The box waits for the user, so the runtime's lock is not held meanwhile.
    TheBackend().ShowMessageBox(title, text);
}

void Backend::ShowMessageBox(const std::string&, const std::string&) {}

} // namespace varnel::platform
