#pragma once

namespace varnel {

// The toolkit's control bases, with what they publish to form resources. Registers the
// framework's classes first; safe to call more than once.
void RegisterQuickControlClasses();

} // namespace varnel
