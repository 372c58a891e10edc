/*
 * Loads the user's settings from the file the environment points to.
 */
#include "support/SharedSettings.h"

namespace varnel::support {

SharedSettings LoadUserSharedSettings() {
    return LoadSharedSettings(SharedSettingsPath());
}

} // namespace varnel::support
