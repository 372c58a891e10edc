#pragma once

namespace varnel {

// The user's animation settings as the controls read them: the "Fancy animations" level (0 turns
// every animation into a jump) and the high-visibility switch. They start from the shared
// settings; a host or a test may change them for the whole process. User-interface thread only.
int AnimationLevel();
void SetAnimationLevel(int level);
bool HighVisibilityOn();
void SetHighVisibilityOn(bool on);

} // namespace varnel
