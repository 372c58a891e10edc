/*
 * Answers each setting with the process's override if one was set, else with the shared setting as
 * it stands at that moment.
 */
#include "controls/AnimationSettings.h"

#include "support/SharedSettings.h"

#include <optional>

namespace varnel {

namespace {

// Process-wide like the shared settings they override.
std::optional<int> animationLevel;
std::optional<bool> highVisibility;

} // namespace

// An override of 0 counts as set. The shared settings are fetched even when an override wins,
// because value_or evaluates its argument first.
int AnimationLevel() {
    return animationLevel.value_or(support::TheSharedSettings().fancyAnimations);
}

void SetAnimationLevel(int level) {
    animationLevel = level;
}

bool HighVisibilityOn() {
    return highVisibility.value_or(support::TheSharedSettings().highVisibility);
}

void SetHighVisibilityOn(bool on) {
    highVisibility = on;
}

} // namespace varnel
