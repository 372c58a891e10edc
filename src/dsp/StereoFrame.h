#pragma once

#include "varnel/plugin.h"

namespace varnel {

// One stereo sample as the host passes it: left, then right.
using StereoFrame = VarnelStereoFrame;

} // namespace varnel
