#include "platform/Backend.h"

namespace varnel::platform {

// FIXME: the Xlib backend is not written yet; x11 falls back to headless.
std::unique_ptr<Backend> MakeX11Backend() { return nullptr; }

} // namespace varnel::platform
