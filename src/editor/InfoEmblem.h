#pragma once

#include "support/DisplayMetrics.h"

namespace varnel {

class TDIB;

// The editor's emblem, a sword's hilt whose cross-guard (the quillon) gives the effect its
// name, on a small plate: a fixed design of 39 x 40 design pixels, drawn with the vector
// context at the origin of target, every coordinate through metrics.Scaled.
void PaintInfoEmblem(TDIB& target, const support::TDispMetrics& metrics);

} // namespace varnel
